// HexMesh: the 8-node hexahedra of a volume mesh, as read from a mesh file or built from a map,
// with the elements of other kinds counted, not kept.
//
// Corner order (as Gmsh, VTK and Abaqus number them): 0-1-2-3 the bottom face, 4-5-6-7 the top
// face, corner 4 above 0 and so on; in the hexahedron's own coordinates (u, v, w) in [0, 1]^3,
// corner 0 is (0,0,0), 1 (1,0,0), 2 (1,1,0), 3 (0,1,0), 4 (0,0,1), 5 (1,0,1), 6 (1,1,1), 7 (0,1,1).
#ifndef LATTICEDESIGN_HEXMESH_H
#define LATTICEDESIGN_HEXMESH_H

#include "LatticeDesignExport.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace LatticeDesign {

struct HexMesh {
  using Point = std::array<double, 3>;
  using Hexahedron = std::array<std::uint32_t, 8>;

  // The node positions; hexahedra name them by index into this list.
  std::vector<Point> Nodes;
  // The hexahedra, corners as indices into Nodes in the order above.
  std::vector<Hexahedron> Hexahedra;
  // The number each hexahedron has in its file (its position from 1 for built meshes), for
  // messages that name it.
  std::vector<std::uint64_t> HexahedronNumbers;
  // The elements of other kinds the file held, by kind ("tetrahedron", "quadrangle", ...), in
  // the order first met; they are left out of the mesh.
  std::vector<std::pair<std::string, std::uint64_t>> OtherElements;
};

} // namespace LatticeDesign

#endif
