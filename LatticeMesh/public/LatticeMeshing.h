// A lattice as one printable mesh: rasterised, extracted, checked and measured in one call.
#ifndef LATTICEMESH_LATTICEMESHING_H
#define LATTICEMESH_LATTICEMESHING_H

#include "Interrupter.h"
#include "LatticeMeshExport.h"
#include "MeshCheck.h"
#include "MeshReport.h"
#include "MeshResult.h"
#include "MeshSettings.h"
#include "SurfaceMesh.h"

#include <cstdint>
#include <string>
#include <vector>

class LatticeNBModel;

namespace LatticeMesh {

// Meshes lattice in tiles (or as one field, settings.Tiled): per tile its field from the beams
// that reach it, its surface extracted, moved onto the zero surface and decimated within the
// largest error, tile borders kept; then the tiles joined, the volume balanced, shells under
// the smallest volumes dropped or filled, the mesh checked and measured into the report. Runs as
// the stages "meshing" (a step per tile) and "checking" of progress, whose check throws
// LatticeProgress::Interrupted (nothing is returned then). Throws
// MeshError for bad settings or lattices (see LatticeLevelSet::Rasterise), when no tile fits
// the memory limit, and for a mesh left without triangles.
LATTICEMESH_API MeshResult MeshLattice(const LatticeNBModel& lattice, const MeshSettings& settings,
                                       LatticeProgress::Interrupter& progress);
// The same without progress.
LATTICEMESH_API MeshResult MeshLattice(const LatticeNBModel& lattice, const MeshSettings& settings);

} // namespace LatticeMesh

#endif
