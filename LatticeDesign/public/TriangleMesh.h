// TriangleMesh: a triangle soup with shared vertices, as read from a mesh file, and the checks
// that make it a solid the library can fill.
#ifndef LATTICEDESIGN_TRIANGLEMESH_H
#define LATTICEDESIGN_TRIANGLEMESH_H

#include "LatticeDesignExport.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace LatticeDesign {

class LATTICEDESIGN_API TriangleMesh {
public:
  using Point = std::array<double, 3>;
  using Triangle = std::array<std::uint32_t, 3>;

  // Adds a vertex and returns its index.
  std::uint32_t AddVertex(const Point& position);
  // Adds a triangle over three vertex indices; they are not checked until Check.
  void AddTriangle(const Triangle& corners);
  // Reserves room for that many vertices and triangles.
  void Reserve(std::size_t vertices, std::size_t triangles);

  const std::vector<Point>& Vertices() const { return MeshVertices; }
  const std::vector<Triangle>& Triangles() const { return MeshTriangles; }

  // The number of edges not shared by exactly two triangles, each counted once (an edge used
  // by one triangle or by three and more). 0 for a closed, manifold mesh.
  std::uint64_t OpenEdgeCount() const;

  // The volume the surface encloses, from the divergence theorem, whatever the orientation of
  // its triangles (the absolute value).
  double EnclosedVolume() const;

  // Throws DesignError, its message starting with source, unless the mesh can be filled: it has
  // triangles, every corner names a vertex, every coordinate is finite, no triangle repeats a
  // corner, and every edge is shared by exactly two triangles (the message then gives the
  // number of open edges).
  void Check(const std::string& source) const;

private:
  std::vector<Point> MeshVertices;
  std::vector<Triangle> MeshTriangles;
};

} // namespace LatticeDesign

#endif
