// The hexahedra of an Abaqus or CalculiX input file (.inp): *NODE and *ELEMENT blocks.
#ifndef LATTICEDESIGN_ABAQUSMESHPARSER_H
#define LATTICEDESIGN_ABAQUSMESHPARSER_H

#include "HexMesh.h"

#include <string>

namespace LatticeDesign {

class AbaqusMeshParser {
public:
  // C3D8 elements (and C3D8R, C3D8I, C3D8H) are the hexahedra; other element types are
  // counted. Throws DesignError "<source>, line <n>: ..." for lines that are not such a file.
  static HexMesh Parse(const std::string& bytes, const std::string& source);
};

} // namespace LatticeDesign

#endif
