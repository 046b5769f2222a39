// The rasteriser's field against the distances evaluated voxel by voxel: bricks of space are
// filled by separate tasks, so any voxel lost or doubled at a brick's edge, or at the
// negative side of the origin, shows here.
#include "BandRasterizer.h"
#include "RoundCone.h"

#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using LatticeMesh::BandRasterizer;
using LatticeMesh::RoundCone;

TEST(BandRasterizerTest, EveryVoxelHoldsTheClampedMinimumOfTheCones) {
  const double voxel = 0.05;
  const double halfWidth = 3.0;
  const double band = voxel * halfWidth;
  // Long enough to cross several bricks of 32 voxels, on both sides of the origin, crossing
  // each other, one tapered and one a lone sphere.
  const double a[3] = {-2.1, -0.3, 0.2};
  const double b[3] = {1.9, 0.4, -0.1};
  const double c[3] = {0.05, -1.7, -1.6};
  const double d[3] = {-0.2, 1.75, 1.65};
  const double e[3] = {1.6, 1.6, -1.6};
  const std::vector<RoundCone> cones = {RoundCone(a, b, 0.2, 0.12), RoundCone(c, d, 0.15, 0.15),
                                        RoundCone(e, 0.3)};

  for (int threads : {1, 4}) {
    const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
    const openvdb::FloatGrid::Ptr grid = BandRasterizer(voxel, halfWidth).Rasterise(cones, nullptr);
    const openvdb::FloatGrid::ConstAccessor field = grid->getConstAccessor();
    int wrong = 0;
    int active = 0;
    const int reach = static_cast<int>(std::ceil(2.6 / voxel));
    for (int i = -reach; i <= reach && wrong < 10; ++i) {
      for (int j = -reach; j <= reach && wrong < 10; ++j) {
        for (int k = -reach; k <= reach && wrong < 10; ++k) {
          double exact = 1e9;
          for (const RoundCone& cone : cones) {
            exact = std::min(exact, cone.Distance(i * voxel, j * voxel, k * voxel));
          }
          const double expected = std::clamp(exact, -band, band);
          const openvdb::Coord ijk(i, j, k);
          const double got = field.getValue(ijk);
          // Samples on the surface are moved off it by a hundredth of a voxel.
          const bool close = std::fabs(got - expected) <= 0.011 * voxel;
          // Active exactly within the band, leaving a margin for float rounding at its edge.
          const bool inBand = std::fabs(exact) < band - 1e-6;
          const bool outOfBand = std::fabs(exact) > band + 1e-6;
          const bool stateRight = field.isValueOn(ijk) ? !outOfBand : !inBand;
          active += field.isValueOn(ijk) ? 1 : 0;
          if (!close || !stateRight) {
            ++wrong;
            ADD_FAILURE() << threads << " threads, voxel " << ijk << ": " << got << " ("
                          << (field.isValueOn(ijk) ? "active" : "inactive") << "), expected "
                          << expected;
          }
        }
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(static_cast<openvdb::Index64>(active), grid->activeVoxelCount()) << threads;
  }
}

} // namespace
