// Merges mesh corners at exactly equal coordinates into one vertex, as STL and other soups of
// triangles need to become a mesh with shared edges.
#ifndef LATTICEDESIGN_VERTEXWELDER_H
#define LATTICEDESIGN_VERTEXWELDER_H

#include "TriangleMesh.h"

#include <cstdint>
#include <unordered_map>

namespace LatticeDesign {

class VertexWelder {
public:
  // Adds vertices to mesh, expecting about that many distinct ones.
  VertexWelder(TriangleMesh& mesh, std::size_t expected);

  // The index of the vertex at position, added to the mesh the first time it is seen.
  std::uint32_t Vertex(const TriangleMesh::Point& position);

private:
  struct PointHash {
    std::size_t operator()(const TriangleMesh::Point& point) const;
  };
  TriangleMesh& Mesh;
  std::unordered_map<TriangleMesh::Point, std::uint32_t, PointHash> Seen;
};

} // namespace LatticeDesign

#endif
