// Collects what a mesh parser reads (nodes under the file's numbers, hexahedra naming those
// numbers, other elements by kind) and turns it into a HexMesh with the common checks.
#ifndef LATTICEDESIGN_HEXMESHBUILDER_H
#define LATTICEDESIGN_HEXMESHBUILDER_H

#include "HexMesh.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace LatticeDesign {

class HexMeshBuilder {
public:
  explicit HexMeshBuilder(std::string source);

  // Room for that many nodes and hexahedra (counts the parser has bounded already).
  void Reserve(std::uint64_t nodes, std::uint64_t hexahedra);
  // Adds node number id at position. Returns false when the number was given before.
  bool AddNode(std::uint64_t id, const HexMesh::Point& position);
  // Adds hexahedron number `number` over the node numbers given.
  void AddHexahedron(std::uint64_t number, const std::array<std::uint64_t, 8>& nodes);
  // Counts one element of another kind.
  void AddOther(const std::string& kind);
  std::uint64_t HexahedronCount() const { return Hexahedra.size(); }

  // The mesh. Throws DesignError naming the source for a hexahedron naming a node number never
  // given, for a mesh of tetrahedra only and for a mesh without hexahedra.
  HexMesh Finish();

private:
  std::string Source;
  HexMesh Mesh;
  std::unordered_map<std::uint64_t, std::uint32_t> NodeIndex;
  std::vector<std::array<std::uint64_t, 8>> Hexahedra;
};

} // namespace LatticeDesign

#endif
