// Writes round cones into a narrow-band distance grid without per-thread grids to merge: space
// is cut into bricks of leaves, each brick filled by one task from the cones that reach it, and
// the bricks' leaves are gathered into the tree's internal nodes in parallel.
#ifndef LATTICEMESH_BANDRASTERIZER_H
#define LATTICEMESH_BANDRASTERIZER_H

#include "Interrupter.h"
#include "RoundCone.h"

#include <openvdb/openvdb.h>

#include <memory>
#include <vector>

namespace LatticeMesh {

class BandRasterizer {
public:
  // Leaves along each edge of a brick, the unit of work of one task.
  static constexpr int BrickLeaves = 4;

  // A rasteriser at voxelSize whose band reaches halfWidth voxels to either side of the surface.
  BandRasterizer(double voxelSize, double halfWidth);

  // The union of cones as a level set: distances clamped to the band, voxels within it active,
  // the inside beyond it inactive tiles of minus the band. The field does not depend on the
  // number of threads. Reports each finished share of the bricks to progress (when not null),
  // from the calling thread; its check throws LatticeProgress::Interrupted.
  openvdb::FloatGrid::Ptr Rasterise(const std::vector<RoundCone>& cones,
                                    LatticeProgress::Interrupter* progress) const;
  // The same within region (voxel indices, inclusive) only: every voxel there takes the value it
  // has in the whole field of cones, every voxel outside it the background.
  openvdb::FloatGrid::Ptr Rasterise(const std::vector<RoundCone>& cones,
                                    const openvdb::CoordBBox& region,
                                    LatticeProgress::Interrupter* progress) const;

private:
  using Leaf = openvdb::FloatTree::LeafNodeType;

  // The voxel indices a cone's band can reach within the region, inclusive (empty: none).
  struct Reach {
    openvdb::Coord First;
    openvdb::Coord Last;
    double Low[3];
    double High[3];
  };

  Reach ReachOf(const RoundCone& cone, const openvdb::CoordBBox& region) const;

  // Writes the part of cone inside the brick at brick (its first voxel) into leaves, the
  // brick's leaves indexed x-major and allocated on first write: each voxel within reach takes
  // the smaller of its value and the cone's distance, clamped below at minus the band.
  void Write(const RoundCone& cone, const Reach& reach, const openvdb::Coord& brick,
             std::unique_ptr<Leaf>* leaves) const;

  double Voxel;
  double Band;
};

} // namespace LatticeMesh

#endif
