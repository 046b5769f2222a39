/*
 * Gives each exact position one mesh vertex: Vertex looks the point up in a hash map and adds it
 * to the mesh only on a miss.
 */
#include "VertexWelder.h"

#include <cstring>

namespace LatticeDesign {

VertexWelder::VertexWelder(TriangleMesh& mesh, std::size_t expected) : Mesh(mesh) {
  Seen.reserve(expected);
}

std::uint32_t VertexWelder::Vertex(const TriangleMesh::Point& position) {
  // -0 and +0 are one position.
  TriangleMesh::Point key = position;
  // PointHash reads raw bits, so the two zeros, though equal, would hash apart unless made alike
  // before the lookup.
  for (double& coordinate : key) {
    coordinate = coordinate == 0.0 ? 0.0 : coordinate;
  }
  const auto [entry, added] = Seen.try_emplace(key, 0);
  if (added) {
    entry->second = Mesh.AddVertex(key);
  }
  return entry->second;
}

std::size_t VertexWelder::PointHash::operator()(const TriangleMesh::Point& point) const {
  std::size_t hash = 1469598103934665603ull;
  for (const double coordinate : point) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &coordinate, sizeof bits);
    hash = (hash ^ bits) * 1099511628211ull;
    hash ^= hash >> 29;
  }
  return hash;
}

} // namespace LatticeDesign
