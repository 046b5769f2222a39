// The hexahedra of a Gmsh .msh file: format 2 (ASCII) and 4.1 (ASCII).
#ifndef LATTICEDESIGN_GMSHMESHPARSER_H
#define LATTICEDESIGN_GMSHMESHPARSER_H

#include "HexMesh.h"

#include <string>

namespace LatticeDesign {

class GmshMeshParser {
public:
  // Throws DesignError "<source>, line <n>: ..." for text that is not such a file, and for a
  // binary one (which the message says to save as ASCII).
  static HexMesh Parse(const std::string& bytes, const std::string& source);
};

} // namespace LatticeDesign

#endif
