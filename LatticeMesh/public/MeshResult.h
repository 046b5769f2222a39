// A lattice's mesh with what meshing produced and measured.
#ifndef LATTICEMESH_MESHRESULT_H
#define LATTICEMESH_MESHRESULT_H

#include "MeshReport.h"
#include "SurfaceMesh.h"

namespace LatticeMesh {

// A lattice's mesh and what meshing produced and measured.
struct MeshResult {
  SurfaceMesh Mesh;
  MeshReport Report;
};

} // namespace LatticeMesh

#endif
