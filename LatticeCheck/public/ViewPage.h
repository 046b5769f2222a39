// ViewPage: one self-contained HTML page that shows a lattice in 3-D, its beams at their radii,
// flagged beams and nodes coloured by rule with a legend, and a meshed solid beside it. The
// page needs no network: its script and data are inside it.
#ifndef LATTICECHECK_VIEWPAGE_H
#define LATTICECHECK_VIEWPAGE_H

#include "LatticeCheckExport.h"
#include "LatticeChecker.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

class LatticeNBModel;

namespace LatticeCheck {

struct ViewInput {
  // The page's title (shown in its corner).
  std::string Title;
  // A check's result to colour by, or null for a plain view.
  const CheckResult* Check = nullptr;
  // A solid to draw beside the lattice: three vertices (nine numbers) per triangle.
  std::vector<float> SolidTriangles;
};

// The bytes the page takes for a lattice of that size with that many solid triangles.
LATTICECHECK_API std::uint64_t ViewPageBytes(std::uint64_t nodes, std::uint64_t beams,
                                             std::uint64_t triangles);
// Writes the whole page to out. Throws CheckError when the check result does not belong to the
// lattice (other counts) or the solid's numbers are not triangles.
LATTICECHECK_API void WriteViewPage(const LatticeNBModel& lattice, const ViewInput& input,
                                    std::ostream& out);

} // namespace LatticeCheck

#endif
