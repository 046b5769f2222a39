// The lattice's field shaped by the part it fills: clipped to the part, united with a skin inside
// the part's surface, and drilled with drain holes through the skin at its lowest points.
#ifndef LATTICEMESH_PARTSHAPER_H
#define LATTICEMESH_PARTSHAPER_H

#include "MeshSettings.h"

#include <openvdb/openvdb.h>

#include <cstdint>

namespace LatticeMesh {

namespace PartShaper {

// Throws MeshError unless settings' part, skin and holes can be made at voxel: finite
// coordinates, corners that name vertices, a skin of at least two voxels, holes of a positive
// diameter of at least two voxels through a skin only, a build direction that is not zero.
void Check(const MeshSettings& settings, double voxel);

// The bytes the part's field takes at voxel, from its surface area and the band it needs.
std::uint64_t EstimateBytes(const MeshSettings& settings, double voxel, double halfWidth);

// The union of the lattice's field (intersected with the part's) and the skin's, less the
// holes', all at voxel (index (0, 0, 0) at the origin).
openvdb::FloatGrid::Ptr Shape(openvdb::FloatGrid::Ptr lattice, const MeshSettings& settings,
                              double voxel, double halfWidth);

} // namespace PartShaper

} // namespace LatticeMesh

#endif
