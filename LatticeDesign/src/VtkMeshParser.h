// The hexahedra (cell type 12) of VTK files: the legacy ASCII unstructured grid (.vtk) and the
// XML unstructured grid with ASCII data arrays (.vtu).
#ifndef LATTICEDESIGN_VTKMESHPARSER_H
#define LATTICEDESIGN_VTKMESHPARSER_H

#include "HexMesh.h"

#include <string>

namespace LatticeDesign {

class VtkMeshParser {
public:
  // A legacy file (DATASET UNSTRUCTURED_GRID, POINTS, CELLS, CELL_TYPES). Throws DesignError
  // "<source>, line <n>: ..." for text that is not one.
  static HexMesh ParseLegacy(const std::string& bytes, const std::string& source);
  // An XML file (one Piece: Points and Cells' connectivity, offsets and types). Throws
  // DesignError "<source>: ..." for text that is not one, and for binary or appended arrays.
  static HexMesh ParseXml(const std::string& bytes, const std::string& source);
};

} // namespace LatticeDesign

#endif
