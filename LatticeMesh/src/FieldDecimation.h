// Quadric edge collapse held within a distance of a level set's zero surface.
#ifndef LATTICEMESH_FIELDDECIMATION_H
#define LATTICEMESH_FIELDDECIMATION_H

#include "MeshSettings.h"
#include "SurfaceMesh.h"

#include <openvdb/openvdb.h>

namespace LatticeMesh {

namespace FieldDecimation {

// See LatticeLevelSet::Decimated; grid has voxels of edge voxel.
SurfaceMesh Decimate(const SurfaceMesh& mesh, const openvdb::FloatGrid& grid, double voxel,
                     double maxError, const ProgressCallback& progress);

} // namespace FieldDecimation

} // namespace LatticeMesh

#endif
