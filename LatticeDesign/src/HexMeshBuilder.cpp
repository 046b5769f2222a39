/*
 * Gathers nodes under the file's own numbers and hexahedra that name those numbers, then rewrites
 * the corners as indices into the node list. The rewriting waits for Finish, so nodes and
 * hexahedra may be added in any order. Finish moves the mesh out and clears the lookup, so it must
 * be the last call on a builder.
 */
#include "HexMeshBuilder.h"

#include "DesignError.h"

#include <utility>

namespace LatticeDesign {

HexMeshBuilder::HexMeshBuilder(std::string source) : Source(std::move(source)) {}

void HexMeshBuilder::Reserve(std::uint64_t nodes, std::uint64_t hexahedra) {
  Mesh.Nodes.reserve(nodes);
  NodeIndex.reserve(nodes);
  Hexahedra.reserve(hexahedra);
  Mesh.HexahedronNumbers.reserve(hexahedra);
}

bool HexMeshBuilder::AddNode(std::uint64_t id, const HexMesh::Point& position) {
  // Keeps the cast to a 32-bit index below from wrapping.
  if (Mesh.Nodes.size() >= 0xFFFFFFF0u) {
    throw DesignError(Source + ": more nodes than 32-bit indices number");
  }
  // The index is the slot push_back fills next. A repeated id changes neither the map nor the
  // list, so the first position stays.
  const auto entered = NodeIndex.emplace(id, static_cast<std::uint32_t>(Mesh.Nodes.size()));
  if (!entered.second) {
    return false;
  }
  Mesh.Nodes.push_back(position);
  return true;
}

void HexMeshBuilder::AddHexahedron(std::uint64_t number,
                                   const std::array<std::uint64_t, 8>& nodes) {
  Hexahedra.push_back(nodes);
  Mesh.HexahedronNumbers.push_back(number);
}

void HexMeshBuilder::AddOther(const std::string& kind) {
  for (auto& entry : Mesh.OtherElements) {
    if (entry.first == kind) {
      ++entry.second;
      return;
    }
  }
  Mesh.OtherElements.emplace_back(kind, 1);
}

HexMesh HexMeshBuilder::Finish() {
  if (Hexahedra.empty()) {
    // Tetrahedra get their own message with advice; other kinds fall through to the general one.
    for (const auto& entry : Mesh.OtherElements) {
      if (entry.first == "tetrahedron") {
        throw DesignError(Source + ": the mesh holds " + std::to_string(entry.second) +
                          " tetrahedra and no hexahedra; conformal cells need an 8-node "
                          "hexahedral mesh (recombine the mesh into hexahedra)");
      }
    }
    throw DesignError(Source + ": the mesh holds no 8-node hexahedra");
  }
  Mesh.Hexahedra.reserve(Hexahedra.size());
  for (std::size_t h = 0; h < Hexahedra.size(); ++h) {
    HexMesh::Hexahedron corners{};
    for (std::size_t c = 0; c < 8; ++c) {
      const auto found = NodeIndex.find(Hexahedra[h][c]);
      if (found == NodeIndex.end()) {
        throw DesignError(Source + ": element " + std::to_string(Mesh.HexahedronNumbers[h]) +
                          " names node " + std::to_string(Hexahedra[h][c]) +
                          ", which the mesh does not define (inconsistent node numbering)");
      }
      corners[c] = found->second;
    }
    // Kept in the order added, so entry h still matches HexahedronNumbers[h].
    Mesh.Hexahedra.push_back(corners);
  }
  Hexahedra = {};
  NodeIndex = {};
  return std::move(Mesh);
}

} // namespace LatticeDesign
