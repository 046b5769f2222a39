// Whether a triangle mesh bounds a solid: closed, edge-manifold, consistently oriented and free of
// degenerate triangles, counted edge by edge.
#ifndef LATTICEMESH_MESHCHECK_H
#define LATTICEMESH_MESHCHECK_H

#include "LatticeMeshExport.h"
#include "SurfaceMesh.h"

#include <cstdint>
#include <string>

namespace LatticeMesh {

class LATTICEMESH_API MeshCheck {
public:
  // Edges in a single triangle: holes in the surface.
  std::uint64_t OpenEdges = 0;
  // Edges in three or more triangles: the surface is not a manifold there.
  std::uint64_t SharedEdges = 0;
  // Edges in two triangles that run it the same way: the orientation flips across them.
  std::uint64_t BackwardsEdges = 0;
  // Triangles with a repeated vertex or zero area.
  std::uint64_t DegenerateTriangles = 0;
  // Sets of triangles joined through shared edges.
  std::uint64_t Shells = 0;

  // Every edge in exactly two triangles running it opposite ways, and no degenerate triangle.
  bool IsClosedManifold() const {
    return OpenEdges == 0 && SharedEdges == 0 && BackwardsEdges == 0 && DegenerateTriangles == 0;
  }
  // One line: "closed and manifold, N shells", or the counts of what is wrong.
  std::string Describe() const;
};

// Checks every edge and triangle of mesh.
LATTICEMESH_API MeshCheck CheckMesh(const SurfaceMesh& mesh);

} // namespace LatticeMesh

#endif
