// A triangle mesh as two plain arrays: vertex coordinates and vertex indices.
#ifndef LATTICEMESH_SURFACEMESH_H
#define LATTICEMESH_SURFACEMESH_H

#include "LatticeMeshExport.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace LatticeMesh {

class LATTICEMESH_API SurfaceMesh {
public:
  // x, y, z of each vertex, vertex after vertex.
  std::vector<float> Points;
  // Three vertex indices per triangle, counter-clockwise seen from outside the solid.
  std::vector<std::uint32_t> Triangles;

  // The number of vertices.
  std::size_t NumPoints() const { return Points.size() / 3; }
  // The number of triangles.
  std::size_t NumTriangles() const { return Triangles.size() / 3; }

  // The volume the triangles enclose (by the divergence theorem), positive for a closed mesh
  // oriented outwards; summed in double precision.
  double EnclosedVolume() const;
  // The sum of the triangles' areas.
  double SurfaceArea() const;
  // Reverses every triangle, turning the mesh inside out.
  void Flip();
};

} // namespace LatticeMesh

#endif
