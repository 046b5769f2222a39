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

// The fields a part shapes the lattice's by, all at the lattice's voxels (index (0, 0, 0) at the
// origin); null where settings ask for none.
struct Fields {
  // The part's solid, the skin inside its surface, the drain holes through the skin.
  openvdb::FloatGrid::Ptr Solid;
  openvdb::FloatGrid::Ptr Skin;
  openvdb::FloatGrid::Ptr Holes;
};

// The part's fields settings ask for, at voxel with a band of halfWidth voxels.
Fields Prepare(const MeshSettings& settings, double voxel, double halfWidth);

// The union of lattice (intersected with the part's solid) and the skin, less the holes, within
// region (voxel indices, inclusive): lattice's field is exact there, and so is the result.
// fields are left as they were.
openvdb::FloatGrid::Ptr ShapeRegion(openvdb::FloatGrid::Ptr lattice, const Fields& fields,
                                    const openvdb::CoordBBox& region);

// The union of the lattice's field (intersected with the part's) and the skin's, less the
// holes', all at voxel (index (0, 0, 0) at the origin).
openvdb::FloatGrid::Ptr Shape(openvdb::FloatGrid::Ptr lattice, const MeshSettings& settings,
                              double voxel, double halfWidth);

} // namespace PartShaper

} // namespace LatticeMesh

#endif
