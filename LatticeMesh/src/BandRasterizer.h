// Writes round cones into a narrow-band distance grid, the cones split over the task scheduler's
// threads: each thread fills a grid of its own; leaves at one origin are merged by the minimum in
// parallel, and the trees then merged whole, pairwise.
#ifndef LATTICEMESH_BANDRASTERIZER_H
#define LATTICEMESH_BANDRASTERIZER_H

#include "MeshSettings.h"
#include "RoundCone.h"

#include <openvdb/openvdb.h>

#include <vector>

namespace LatticeMesh {

class BandRasterizer {
public:
  // A rasteriser at voxelSize whose band reaches halfWidth voxels to either side of the surface.
  BandRasterizer(double voxelSize, double halfWidth);

  // The union of cones as a level set: distances clamped to the band, voxels within it active,
  // the inside beyond it inactive tiles of minus the band. Reports each finished share of the
  // cones to progress, from the calling thread.
  openvdb::FloatGrid::Ptr Rasterise(const std::vector<RoundCone>& cones,
                                    const ProgressCallback& progress) const;

  // Writes cone into grid through accessor: each voxel within reach takes the smaller of its
  // value and the cone's distance, clamped below at minus the band.
  void Write(const RoundCone& cone, openvdb::FloatGrid::Accessor& accessor) const;

private:
  double Voxel;
  double Band;
};

} // namespace LatticeMesh

#endif
