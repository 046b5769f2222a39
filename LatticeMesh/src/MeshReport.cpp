/*
 * Turns a finished report into warnings, one for more than one shell and one for a failed check,
 * with an empty list when neither applies.
 */
#include "MeshReport.h"

#include <sstream>

namespace LatticeMesh {

std::vector<std::string> MeshReport::Warnings() const {
  std::vector<std::string> warnings;
  if (Check.Shells > 1) {
    const std::uint64_t voids = Voids.size();
    std::ostringstream text;
    // Shells include the voids: 4 shells with 1 void read as 3 separate pieces.
    text << "the mesh has " << Check.Shells << " shells: " << Check.Shells - voids
         << (Check.Shells - voids == 1 ? " piece" : " separate pieces") << " and " << voids
         << (voids == 1 ? " enclosed void" : " enclosed voids");
    warnings.push_back(text.str());
  }
  if (!Check.IsClosedManifold()) {
    warnings.push_back("the mesh is " + Check.Describe());
  }
  return warnings;
}

} // namespace LatticeMesh
