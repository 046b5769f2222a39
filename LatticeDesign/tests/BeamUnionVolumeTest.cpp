// The union of the beams' round cones, against shapes whose volume is known in closed form and
// against a stratified Monte Carlo estimate whose inside test is written here on its own.
#include "BeamUnionVolume.h"
#include "BlockGeneration.h"
#include "LatticeMeasures.h"
#include "LatticeNBModel.h"
#include "UnitCell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

using LatticeDesign::BeamUnion;
using LatticeDesign::BeamUnionSettings;
using LatticeDesign::BlockCounts;
using LatticeDesign::BlockSettings;
using LatticeDesign::CheckBlock;
using LatticeDesign::CountBlock;
using LatticeDesign::GenerateBlock;
using LatticeDesign::LatticeMeasures;
using LatticeDesign::MeasureBeamUnion;
using LatticeDesign::MeasureLattice;
using LatticeDesign::UnitCell;

namespace {

const double Pi = std::acos(-1.0);

struct Segment {
  double A[3];
  double B[3];
  double RadiusA;
  double RadiusB;
  double Low[3];
  double High[3];
};

std::vector<Segment> SegmentsOf(const LatticeNBModel& lattice) {
  std::vector<Segment> segments;
  for (auto [e, end] = lattice.GetBeams(); e != end; ++e) {
    const auto ends = lattice.GetNodes(*e);
    const auto& a = lattice[ends.first];
    const auto& b = lattice[ends.second];
    Segment s{
        {a.X, a.Y, a.Z}, {b.X, b.Y, b.Z}, lattice[*e].StartRadius, lattice[*e].EndRadius, {}, {}};
    const double reach = std::max(s.RadiusA, s.RadiusB);
    for (int c = 0; c < 3; ++c) {
      s.Low[c] = std::min(s.A[c], s.B[c]) - reach;
      s.High[c] = std::max(s.A[c], s.B[c]) + reach;
    }
    segments.push_back(s);
  }
  return segments;
}

// Inside the round cone when some sphere of the family centred at A + u (B - A) with radius
// RadiusA + u (RadiusB - RadiusA), u in [0, 1], holds p. Distance minus radius is convex in u, so
// a golden-section search finds its least value.
bool InsideSegment(const Segment& s, const double (&p)[3]) {
  auto gap = [&](double u) {
    double d2 = 0.0;
    for (int c = 0; c < 3; ++c) {
      const double d = p[c] - (s.A[c] + u * (s.B[c] - s.A[c]));
      d2 += d * d;
    }
    return std::sqrt(d2) - (s.RadiusA + u * (s.RadiusB - s.RadiusA));
  };
  double low = 0.0;
  double high = 1.0;
  const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
  for (int step = 0; step < 60; ++step) {
    const double m1 = high - ratio * (high - low);
    const double m2 = low + ratio * (high - low);
    if (gap(m1) < gap(m2)) {
      high = m2;
    } else {
      low = m1;
    }
  }
  return std::min({gap(0.0), gap(1.0), gap(0.5 * (low + high))}) <= 0.0;
}

struct Estimate {
  double Volume;
  double StandardError;
};

// Stratified Monte Carlo over the beams' box: strata^3 equal boxes, two uniform points in each;
// the variance of each box's mean is estimated from its two points.
Estimate MonteCarloVolume(const LatticeNBModel& lattice, int strata) {
  const std::vector<Segment> segments = SegmentsOf(lattice);
  double low[3] = {1e300, 1e300, 1e300};
  double high[3] = {-1e300, -1e300, -1e300};
  for (const Segment& s : segments) {
    for (int c = 0; c < 3; ++c) {
      low[c] = std::min(low[c], s.Low[c]);
      high[c] = std::max(high[c], s.High[c]);
    }
  }
  const double step[3] = {(high[0] - low[0]) / strata, (high[1] - low[1]) / strata,
                          (high[2] - low[2]) / strata};
  const double cell = step[0] * step[1] * step[2];
  std::mt19937_64 random(20261226);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  auto inside = [&](const double(&p)[3]) {
    for (const Segment& s : segments) {
      if (p[0] >= s.Low[0] && p[0] <= s.High[0] && p[1] >= s.Low[1] && p[1] <= s.High[1] &&
          p[2] >= s.Low[2] && p[2] <= s.High[2] && InsideSegment(s, p)) {
        return 1.0;
      }
    }
    return 0.0;
  };
  double volume = 0.0;
  double variance = 0.0;
  for (int i = 0; i < strata; ++i) {
    for (int j = 0; j < strata; ++j) {
      for (int k = 0; k < strata; ++k) {
        double y[2];
        for (double& value : y) {
          const double p[3] = {low[0] + (i + unit(random)) * step[0],
                               low[1] + (j + unit(random)) * step[1],
                               low[2] + (k + unit(random)) * step[2]};
          value = inside(p);
        }
        volume += cell * 0.5 * (y[0] + y[1]);
        variance += cell * cell * (y[0] - y[1]) * (y[0] - y[1]) / 4.0;
      }
    }
  }
  return {volume, std::sqrt(variance)};
}

std::unique_ptr<LatticeNBModel> Block(const std::string& cell, std::uint32_t cells, double radius,
                                      std::function<double(double, double, double)> grade = {}) {
  BlockSettings settings;
  settings.Cells[0] = settings.Cells[1] = settings.Cells[2] = cells;
  settings.CornerRadius = settings.InnerRadius = radius;
  settings.NodeRadius = std::move(grade);
  return GenerateBlock(UnitCell::BuiltIn(cell), settings);
}

TEST(BeamUnionVolume, ShapesOfKnownVolume) {
  const double r = 0.1;
  const double capsule = Pi * r * r * 1.0 + 4.0 / 3.0 * Pi * r * r * r;
  struct Case {
    const char* Name;
    std::vector<std::vector<double>> Beams; // ax ay az bx by bz ra rb
    double Volume;
    double Tolerance; // relative
  };
  // The round cone of radii 0.3 and 0.1, 1 apart: sin a = 0.2; caps and frustum in closed form.
  const double s = 0.2;
  const double c2 = 1.0 - s * s;
  const double tapered = Pi * 0.027 * (2.0 / 3.0 + s - s * s * s / 3.0) +
                         Pi * 0.001 * (2.0 / 3.0 - s + s * s * s / 3.0) +
                         Pi * c2 * c2 * (0.09 + 0.03 + 0.01) / 3.0;
  const std::vector<Case> cases = {
      {"one capsule", {{0, 0, 0, 1, 0, 0, r, r}}, capsule, 1e-12},
      {"a tapered round cone", {{0, 0, 0, 0, 0, 1, 0.3, 0.1}}, tapered, 1e-12},
      {"a sphere holding the other end",
       {{0, 0, 0, 0.1, 0, 0, 0.5, 0.2}},
       4.0 / 3.0 * Pi * 0.125,
       1e-12},
      {"the same beam twice", {{0, 0, 0, 1, 0, 0, r, r}, {1, 0, 0, 0, 0, 0, r, r}}, capsule, 2e-3},
      // Collinear: the overlap is the ball at the shared node.
      {"two capsules in line",
       {{0, 0, 0, 1, 0, 0, r, r}, {1, 0, 0, 2, 0, 0, r, r}},
       2.0 * Pi * r * r + 4.0 / 3.0 * Pi * r * r * r,
       2e-3},
      {"apart", {{0, 0, 0, 1, 0, 0, r, r}, {0, 1, 0, 1, 1, 0, r, r}}, 2.0 * capsule, 1e-12},
  };
  for (const Case& test : cases) {
    LatticeNBModel lattice;
    std::uint32_t id = 0;
    for (const auto& b : test.Beams) {
      lattice.AddNode(b[0], b[1], b[2], id);
      lattice.AddNode(b[3], b[4], b[5], id + 1);
      lattice.AddBeam(id, id + 1, id / 2, b[6], b[7]);
      id += 2;
    }
    const BeamUnion measured = MeasureBeamUnion(lattice);
    EXPECT_NEAR(measured.Volume, test.Volume, test.Tolerance * test.Volume) << test.Name;
  }
}

TEST(BeamUnionVolume, AgreesWithStratifiedMonteCarlo) {
  struct Case {
    const char* Name;
    std::unique_ptr<LatticeNBModel> Lattice;
  };
  Case cases[] = {
      {"bcc 2^3, radius 0.1", Block("bcc", 2, 0.1)},
      {"octet 1^3, radius 0.06", Block("octet", 1, 0.06)},
      {"bcc 2^3 tapered 0.04 to 0.12",
       Block("bcc", 2, 0.04, [](double x, double, double) { return 0.04 + 0.04 * x; })},
  };
  for (const Case& test : cases) {
    const BeamUnion measured = MeasureBeamUnion(*test.Lattice);
    const Estimate estimate = MonteCarloVolume(*test.Lattice, 48);
    // The overlap is a real share of the sum, so counting it twice would fail here.
    EXPECT_GT(measured.Overlap, 20.0 * estimate.StandardError) << test.Name;
    EXPECT_NEAR(measured.Volume, estimate.Volume, 4.0 * estimate.StandardError)
        << test.Name << ": overlap " << measured.Overlap << ", standard error "
        << estimate.StandardError;
    // The relative density divides the same volume by the node box.
    const LatticeMeasures measures = MeasureLattice(*test.Lattice);
    EXPECT_DOUBLE_EQ(measures.RelativeDensity, measured.Volume / measures.BoxVolume) << test.Name;
  }
}

TEST(BeamUnionVolume, TheWorkBoundLowersTheResolution) {
  const auto block = Block("bcc", 2, 0.1);
  BeamUnionSettings coarse;
  coarse.MaxPointTests = 1'000'000;
  const BeamUnion fine = MeasureBeamUnion(*block);
  const BeamUnion bounded = MeasureBeamUnion(*block, coarse);
  EXPECT_EQ(fine.PointsPerRadius, BeamUnionSettings().PointsPerRadius);
  EXPECT_LT(bounded.PointsPerRadius, fine.PointsPerRadius);
  EXPECT_GE(bounded.PointsPerRadius, 2);
  // Still close: the coarse quadrature errs on the overlap alone.
  EXPECT_NEAR(bounded.Volume, fine.Volume, 0.1 * fine.Overlap);
}

} // namespace
