// The round cone's distance against values worked out by hand in the plane through its axis.
#include "RoundCone.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using LatticeMesh::RoundCone;

struct Probe {
  const char* Where;
  double X, Y, Z;
  double Distance;
};

TEST(RoundConeTest, StraightBeamDistances) {
  // From (0,0,0) to (0,0,4), radius 1 at both ends: a capsule.
  const RoundCone capsule({0, 0, 0}, {0, 0, 4}, 1.0, 1.0);
  const Probe probes[] = {
      {"beside the middle", 3, 0, 2, 2.0},  {"on the axis, middle", 0, 0, 2, -1.0},
      {"beyond the start", 0, 0, -3, 2.0},  {"beyond the end", 0, 0, 6.5, 1.5},
      {"off the end corner", 3, 4, 4, 4.0}, {"inside near the end", 0, 0, 4.5, -0.5},
  };
  for (const Probe& p : probes) {
    EXPECT_NEAR(capsule.Distance(p.X, p.Y, p.Z), p.Distance, 1e-12) << p.Where;
  }
}

TEST(RoundConeTest, TaperedBeamFollowsTheTangentCone) {
  // Radius 2 at the origin, 1 at (0,0,4): the tangent line's slope gives sin = 1/4.
  const RoundCone cone({0, 0, 0}, {0, 0, 4}, 2.0, 1.0);
  const double sine = 0.25;
  const double cosine = std::sqrt(1.0 - sine * sine);
  // A point pushed out by d along the cone's normal from the tangent point on the large sphere,
  // then slid along the tangent line, stays d away.
  const double d = 0.7;
  const double slide = 1.5;
  const double t = 2.0 * sine + d * sine + slide * cosine;
  const double q = 2.0 * cosine + d * cosine - slide * sine;
  EXPECT_NEAR(cone.Distance(q, 0, t), d, 1e-12);
  EXPECT_NEAR(cone.Distance(0, q, t), d, 1e-12);
  // Behind the large sphere and beyond the small one the spheres decide.
  EXPECT_NEAR(cone.Distance(0, 0, -5), 3.0, 1e-12);
  EXPECT_NEAR(cone.Distance(0, 0, 7), 2.0, 1e-12);
  EXPECT_NEAR(cone.Distance(0, 0, 0), -2.0, 1e-12);
}

TEST(RoundConeTest, SphereHoldingTheOtherIsTheWholeSolid) {
  const RoundCone held({0, 0, 0}, {1, 0, 0}, 0.2, 3.0);
  EXPECT_NEAR(held.Distance(5, 0, 0), 1.0, 1e-12);
  EXPECT_NEAR(held.Distance(-3, 0, 0), 1.0, 1e-12);
  EXPECT_NEAR(held.MaxRadius(), 3.0, 0.0);
}

TEST(RoundConeTest, ColumnRangeCoversEveryVoxelWithinReach) {
  // A slanted beam: every grid point within reach of the solid must lie in its column's range.
  const RoundCone cone({0.1, -0.2, 0.3}, {1.7, 0.9, 2.2}, 0.3, 0.1);
  const double reach = 0.3 + 0.15;
  int inside = 0;
  for (int i = -10; i <= 30; ++i) {
    for (int j = -10; j <= 20; ++j) {
      const double x = 0.1 * i;
      const double y = 0.1 * j;
      double low = -5;
      double high = 5;
      const bool any = cone.ColumnRange(x, y, reach, low, high);
      for (int k = -20; k <= 40; ++k) {
        const double z = 0.1 * k;
        if (cone.Distance(x, y, z) < reach - cone.MaxRadius()) {
          ++inside;
          ASSERT_TRUE(any && z >= low && z <= high) << x << " " << y << " " << z;
        }
      }
    }
  }
  EXPECT_GT(inside, 100);
}

} // namespace
