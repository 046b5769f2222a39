// Stochastic lattices: the seeds keep their spacing and cover the domain, the lattice hits its
// target density, repeats itself for a seed, has no loose ends, stays in the solid, follows a
// graded spacing, and bad settings are refused in one line.
#include "DesignError.h"
#include "FieldExpression.h"
#include "LatticeCleaning.h"
#include "LatticeMeasures.h"
#include "LatticeNBModel.h"
#include "MeshSolid.h"
#include "PoissonDiskSampling.h"
#include "TestSolids.h"
#include "VoronoiGeneration.h"

#include <Interrupted.h>
#include <Interrupter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using LatticeDesign::DesignError;
using LatticeDesign::EstimateVoronoiBytes;
using LatticeDesign::EstimateVoronoiSeeds;
using LatticeDesign::HaveVoronoi;
using LatticeDesign::LatticeMeasures;
using LatticeDesign::MeasureLattice;
using LatticeDesign::PoissonSpacingRange;
using LatticeDesign::SamplePoint;
using LatticeDesign::SamplePoissonDisk;
using LatticeDesign::VoronoiInBox;
using LatticeDesign::VoronoiInSolid;
using LatticeDesign::VoronoiResult;
using LatticeDesign::VoronoiSettings;

namespace {

using Point = std::array<double, 3>;

// The default domain is 5 on a side; the density test divides by its volume, 125, so the two must
// change together.
const Point Low{0.0, 0.0, 0.0};
const Point High{5.0, 5.0, 5.0};

VoronoiResult InBox(const VoronoiSettings& settings, const Point& low = Low,
                    const Point& high = High) {
  LatticeProgress::Interrupter progress;
  return VoronoiInBox(low, high, settings, progress);
}

// Every node and beam record, as bytes.
std::string Bytes(const LatticeNBModel& lattice) {
  std::string bytes;
  // Fields are appended one at a time, not as whole records, so padding bytes cannot make equal
  // lattices differ. The order of nodes and beams counts: the same shape numbered differently
  // gives another string.
  const auto append = [&bytes](const void* data, std::size_t size) {
    bytes.append(static_cast<const char*>(data), size);
  };
  for (auto [v, end] = lattice.GetNodes(); v != end; ++v) {
    const auto& node = lattice[*v];
    append(&node.X, sizeof node.X);
    append(&node.Y, sizeof node.Y);
    append(&node.Z, sizeof node.Z);
    append(&node.Radius, sizeof node.Radius);
  }
  for (auto [e, end] = lattice.GetBeams(); e != end; ++e) {
    const auto& beam = lattice[*e];
    append(&beam.StartId, sizeof beam.StartId);
    append(&beam.EndId, sizeof beam.EndId);
    append(&beam.StartRadius, sizeof beam.StartRadius);
  }
  return bytes;
}

// The text returned for accepted settings matches none of the expected messages, so a case that is
// wrongly accepted fails its comparison.
std::string ErrorOf(const VoronoiSettings& settings) {
  try {
    InBox(settings);
  } catch (const DesignError& error) {
    return error.what();
  }
  return "(accepted)";
}

} // namespace

TEST(PoissonDiskSampling, KeepsItsSpacingAndLeavesNoHoles) {
  LatticeDesign::PoissonDiskSettings settings;
  // The spacing jumps at x = 2.5, so both halves and the pairs across the step are tested.
  settings.SpacingAt = [](double x, double, double) { return x < 2.5 ? 1.0 : 0.5; };
  settings.Seed = 7;
  LatticeProgress::Interrupter progress;
  const auto points = SamplePoissonDisk(Low, High, {}, settings, progress);
  // Too few points would let the pair loop below pass with little or nothing to compare.
  ASSERT_GT(points.size(), 100u);
  const auto spacing = [&settings](const Point& p) { return settings.SpacingAt(p[0], p[1], p[2]); };
  for (std::size_t a = 0; a < points.size(); ++a) {
    for (std::size_t b = a + 1; b < points.size(); ++b) {
      const double d = std::sqrt(std::pow(points[a][0] - points[b][0], 2) +
                                 std::pow(points[a][1] - points[b][1], 2) +
                                 std::pow(points[a][2] - points[b][2], 2));
      // A pair across the step is held only to the smaller spacing: points at x = 2.4 and 2.6 may
      // be 0.5 apart. The factor leaves room for rounding.
      ASSERT_GE(d, std::min(spacing(points[a]), spacing(points[b])) * (1 - 1e-12));
    }
  }
  // Random probes: a seed within twice the spacing of each.
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> in(0.0, 5.0);
  // The probes come from a generator with a fixed seed, so a failure comes back at the same place
  // on the next run.
  for (int probe = 0; probe < 500; ++probe) {
    const Point p{in(random), in(random), in(random)};
    double nearest = 1e9;
    for (const Point& q : points) {
      nearest = std::min(nearest, std::sqrt(std::pow(p[0] - q[0], 2) + std::pow(p[1] - q[1], 2) +
                                            std::pow(p[2] - q[2], 2)));
    }
    // The limit follows the probe's own spacing: 2.0 left of the step and 1.0 from it onwards.
    EXPECT_LE(nearest, 2.0 * spacing(p) + 1e-12);
  }
}

TEST(VoronoiGeneration, HitsTheTargetDensityOverTenSeeds) {
  const TestSolids::TriangleMesh sphere = TestSolids::Sphere({0.0, 0.0, 0.0}, 3.0, 24, 48);
  const LatticeDesign::MeshSolid solid(sphere, "sphere");
  // The volume of the faceted mesh, not of the ideal sphere, since the mesh is the solid being
  // filled.
  const double volume = sphere.EnclosedVolume();
  for (std::uint64_t seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(seed);
    VoronoiSettings settings;
    settings.Seeds.Seed = seed;
    settings.TargetDensity = 0.12;
    const VoronoiResult box = InBox(settings);
    // Three per cent of the target, so anything from 0.1164 to 0.1236 passes.
    EXPECT_NEAR(MeasureLattice(*box.Lattice, 125.0).RelativeDensity, 0.12, 0.03 * 0.12);
    LatticeProgress::Interrupter progress;
    const VoronoiResult inSolid = VoronoiInSolid(solid, volume, settings, progress);
    EXPECT_NEAR(MeasureLattice(*inSolid.Lattice, volume).RelativeDensity, 0.12, 0.03 * 0.12);
    // The density the generator reports is held far closer to the target, within 0.000012. The
    // next check ties that figure to a fresh measurement of the lattice, so a wrong report cannot
    // pass by itself.
    EXPECT_NEAR(inSolid.RelativeDensity, 0.12, 1e-4 * 0.12);
    EXPECT_NEAR(inSolid.RelativeDensity, MeasureLattice(*inSolid.Lattice, volume).RelativeDensity,
                1e-12);
  }
}

TEST(VoronoiGeneration, SameSeedSameBytesOtherSeedOtherLattice) {
  VoronoiSettings settings;
  settings.Seeds.Seed = 42;
  // Bytes copies the data into a string, so the result may outlive the temporary lattice it was
  // taken from.
  const std::string first = Bytes(*InBox(settings).Lattice);
  EXPECT_EQ(Bytes(*InBox(settings).Lattice), first);
  settings.Seeds.Seed = 43;
  // Without this, a generator that ignored its seed would pass the check above.
  EXPECT_NE(Bytes(*InBox(settings).Lattice), first);
}

TEST(VoronoiGeneration, InASolidIsOneCleanPartInsideIt) {
  // A torus: curved both ways, with a hole the cells must not bridge.
  const TestSolids::TriangleMesh torus = TestSolids::Torus({0.0, 0.0, 0.0}, 4.0, 1.6, 48, 24);
  const LatticeDesign::MeshSolid solid(torus, "torus");
  // Both kinds of lattice must pass the same checks for connection, loose ends and position; only
  // the valence check at the end differs.
  for (const bool delaunay : {false, true}) {
    SCOPED_TRACE(delaunay ? "Delaunay" : "Voronoi");
    VoronoiSettings settings;
    settings.Seeds.Spacing = 0.8;
    settings.Delaunay = delaunay;
    LatticeProgress::Interrupter progress;
    const VoronoiResult result = VoronoiInSolid(solid, torus.EnclosedVolume(), settings, progress);
    const LatticeNBModel& lattice = *result.Lattice;
    EXPECT_EQ(lattice.GetNbConnectedComponents(), 1);
    const LatticeMeasures measures = MeasureLattice(lattice);
    // Valences is indexed by the number of beams at a node. The size is asserted because the next
    // line reads entry 1, the nodes with a single beam.
    ASSERT_GT(measures.Valences.size(), 2u);
    EXPECT_EQ(measures.Valences[1], 0u);
    LatticeDesign::CleanSettings clean;
    clean.DanglingBeams = LatticeDesign::CleanSettings::Dangling::Repeatedly;
    // A second opinion from the cleaner: set to remove dangling beams until none is left, it must
    // find none to remove.
    EXPECT_EQ(LatticeDesign::CleanLattice(lattice, clean).Report.DanglingBeams, 0u);
    for (auto [v, end] = lattice.GetNodes(); v != end; ++v) {
      const Point p{lattice[*v].X, lattice[*v].Y, lattice[*v].Z};
      // Against every triangle: inside by the winding number, or on the surface.
      const bool inside = std::abs(TestSolids::WindingNumber(torus, p)) > 0.5;
      // The winding number is near 1 in size inside and near 0 outside, so 0.5 separates them, but
      // it settles nothing for a node lying on the surface. The distance test accepts those, with
      // 1e-7 for rounding.
      ASSERT_TRUE(inside || TestSolids::SurfaceDistance(torus, p) < 1e-7)
          << p[0] << " " << p[1] << " " << p[2];
    }
    // Each beam ends at two nodes, so twice the beams over the nodes is the mean valence. The
    // limit of 8 stays well below 14 because nodes near the skin have fewer neighbours.
    if (delaunay) {
      // Seed to seed: a Delaunay tetrahedralisation has about 14 edges at a node inside.
      EXPECT_GT(2.0 * lattice.NumBeams() / lattice.NumNodes(), 8.0);
    } else {
      // Voronoi vertices join 4 edges inside the solid, 3 at the skin.
      EXPECT_GT(measures.Valences[3] + measures.Valences[4], 0.9 * lattice.NumNodes());
    }
  }
}

TEST(VoronoiGeneration, SpacingExpressionGradesTheDensity) {
  // The spacing halves from x < 4 to x > 4; the radius is one for all.
  const LatticeDesign::FieldExpression spacing("x < 4 ? 1 : 0.5", "the spacing expression");
  VoronoiSettings settings;
  // The lambda holds the expression by reference, so the expression must outlive every use of
  // these settings.
  settings.Seeds.SpacingAt = [&spacing](double x, double y, double z) {
    return spacing.Evaluate(x, y, z);
  };
  settings.Radius = 0.05;
  const VoronoiResult result = InBox(settings, {0.0, 0.0, 0.0}, {8.0, 4.0, 4.0});
  const LatticeNBModel& lattice = *result.Lattice;
  double thin = 0.0;
  double thick = 0.0;
  for (auto [e, end] = lattice.GetBeams(); e != end; ++e) {
    const auto [a, b] = lattice.GetNodes(*e);
    const double length = std::sqrt(std::pow(lattice[a].X - lattice[b].X, 2) +
                                    std::pow(lattice[a].Y - lattice[b].Y, 2) +
                                    std::pow(lattice[a].Z - lattice[b].Z, 2));
    const double middle = 0.5 * (lattice[a].X + lattice[b].X);
    // Away from the step, which the cells straddle.
    if (middle < 3.0) {
      // Beams are assigned by their midpoint. The regions x < 3 and x > 5 are both 3 long with the
      // same 4 x 4 section, so dividing by 3 gives beam length per unit of x in each, and the two
      // sums compare directly.
      thin += length / 3.0;
    } else if (middle > 5.0) {
      thick += length / 3.0;
    }
  }
  // Length per volume grows with the inverse square of the spacing, so halving it should give
  // roughly four times as much. The factor 1.5 is a loose floor that leaves room for the boundary
  // and for chance.
  EXPECT_GE(thick, 1.5 * thin);
}

TEST(VoronoiGeneration, BadSettingsGiveOneLine) {
  // Negative only for x < 2, so part of the default box has a valid spacing and part does not.
  const LatticeDesign::FieldExpression negative("x - 2", "the spacing expression");
  VoronoiSettings negativeSomewhere;
  negativeSomewhere.Seeds.SpacingAt = [&negative](double x, double y, double z) {
    return negative.Evaluate(x, y, z);
  };
  VoronoiSettings zero;
  zero.Seeds.Spacing = 0.0;
  VoronoiSettings tooDense;
  tooDense.TargetDensity = 1.5;
  VoronoiSettings thick;
  // A density of 0.9 lies within the allowed range, so this case gets past the range check and
  // must be refused for the radius it would need.
  thick.TargetDensity = 0.9;
  VoronoiSettings badRadius;
  badRadius.Radius = -0.1;
  VoronoiSettings tooMany;
  // That is 5000 spacings along each side of the box, or 1.25e11 cubes one spacing wide.
  tooMany.Seeds.Spacing = 1e-3;
  // Expected is the start of the message only. The first case stops at the minus sign, so it does
  // not depend on which negative value gets reported.
  const struct {
    const char* Name;
    VoronoiSettings Settings;
    const char* Expected;
  } cases[] = {
      {"spacing negative somewhere", negativeSomewhere,
       "the spacing must be a positive finite number everywhere, but it is -"},
      {"spacing zero", zero,
       "the spacing must be a positive finite number everywhere, but it is 0"},
      {"density above 1", tooDense, "the target density must lie between 0 and 1, not 1.5"},
      {"density needing fat struts", thick, "a density of 0.9 needs a radius of"},
      {"negative radius", badRadius, "the radius must be a positive finite number"},
      {"too many seeds", tooMany, "a spacing down to 0.001 would place up to"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string error = ErrorOf(c.Settings);
    EXPECT_EQ(error.rfind(c.Expected, 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

TEST(VoronoiGeneration, StopsWhenAskedWithEveryStageEnded) {
  // Open counts the stages started and not yet ended, Starts those started at all. Together they
  // tell the stopper which stage is running and show afterwards whether each one was closed.
  struct Stopper : LatticeProgress::Interrupter {
    int Open = 0;
    int Starts = 0;
    void start(const char*) override {
      ++Open;
      ++Starts;
    }
    void end() override { --Open; }
    // Lets the seeds be placed, stops in the cells.
    bool wasInterrupted(int percent) override { return Starts > 1 && Open == 1 && percent >= 0; }
  } stopper;
  EXPECT_THROW(VoronoiInBox(Low, High, {}, stopper), LatticeProgress::Interrupted);
  // The stop falls in the second stage, so a third start would mean that work went on after the
  // request.
  EXPECT_EQ(stopper.Starts, 2);
  // Leaving by exception must still end the stage that was open, or a host's progress display
  // would stay one level deep.
  EXPECT_EQ(stopper.Open, 0);
}
