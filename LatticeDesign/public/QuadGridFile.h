// QuadGridFile: the points of a quad grid read from a text file, for the slab between two
// matching grids (HexMeshMaps::BetweenGrids). One point per line, its x, y and z separated by
// spaces, tabs or commas, u fastest; blank lines and lines starting with # are skipped.
#ifndef LATTICEDESIGN_QUADGRIDFILE_H
#define LATTICEDESIGN_QUADGRIDFILE_H

#include "HexMesh.h"
#include "LatticeDesignExport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace LatticeDesign {
namespace QuadGridFile {

// The points of the text, which must hold exactly `points` of them. Throws DesignError, naming
// source and the line, for a line that is not three finite numbers and for too few or too many
// points (counted no further than one past `points`).
LATTICEDESIGN_API std::vector<HexMesh::Point> Parse(const std::string& text, std::uint64_t points,
                                                    const std::string& source);
// The same for the file at path. Throws DesignError when it cannot be read or is larger than
// 256 bytes a point (plus 64 KiB), before reading it.
LATTICEDESIGN_API std::vector<HexMesh::Point> ReadFile(const std::string& path,
                                                       std::uint64_t points);

} // namespace QuadGridFile
} // namespace LatticeDesign

#endif
