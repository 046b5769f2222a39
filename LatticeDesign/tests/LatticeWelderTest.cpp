// Welding: a stamped block becomes the joined one; pairs near and across the search grid's
// cell faces; collapsing and repeated beams.
#include "BlockGeneration.h"
#include "DesignError.h"
#include "LatticeNBModel.h"
#include "LatticePatternNBModel.h"
#include "LatticeWelding.h"
#include "UnitCell.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

using LatticeDesign::BlockCounts;
using LatticeDesign::BlockSettings;
using LatticeDesign::CheckBlock;
using LatticeDesign::CountBlock;
using LatticeDesign::DesignError;
using LatticeDesign::GenerateBlock;
using LatticeDesign::UnitCell;
using LatticeDesign::WeldLattice;
using LatticeDesign::WeldReport;

namespace {

using Point = std::tuple<long long, long long, long long>;

Point Scaled(const LatticeNBModel& model, std::size_t v, double scale) {
  const auto& node = model[v];
  return {std::llround(node.X * scale), std::llround(node.Y * scale), std::llround(node.Z * scale)};
}

// The beams as pairs of scaled end positions, each with its radii at those ends.
std::map<std::pair<Point, Point>, std::pair<double, double>> BeamsOf(const LatticeNBModel& model,
                                                                     double scale) {
  std::map<std::pair<Point, Point>, std::pair<double, double>> beams;
  for (auto [e, end] = model.GetBeams(); e != end; ++e) {
    const auto ends = model.GetNodes(*e);
    Point a = Scaled(model, ends.first, scale);
    Point b = Scaled(model, ends.second, scale);
    double ra = model[*e].StartRadius;
    double rb = model[*e].EndRadius;
    if (b < a) {
      std::swap(a, b);
      std::swap(ra, rb);
    }
    beams[{a, b}] = {ra, rb};
  }
  return beams;
}

} // namespace

TEST(LatticeWelding, AStampedBlockWeldsIntoTheJoinedBlock) {
  const UnitCell cell = UnitCell::BuiltIn("bcc");
  const double size = 0.3;
  BlockSettings settings;
  settings.CellSize[0] = settings.CellSize[1] = settings.CellSize[2] = size;
  settings.CornerRadius = 0.02;
  settings.InnerRadius = 0.03;
  // The stamped block: one pattern cell copied 10 x 10 x 10 times with AddPattern.
  LatticePatternNBModel stamped;
  std::uint32_t id = 0;
  for (const UnitCell::Node& node : cell.Nodes()) {
    stamped.GetPattern().AddNode(node.Position[0] * size / 2, node.Position[1] * size / 2,
                                 node.Position[2] * size / 2, id++);
  }
  id = 0;
  for (const UnitCell::Beam& beam : cell.Beams()) {
    stamped.GetPattern().AddBeam(beam.Start, beam.End, id++,
                                 cell.IsCorner(beam.Start) ? 0.02 : 0.03,
                                 cell.IsCorner(beam.End) ? 0.02 : 0.03);
  }
  for (int z = 0; z < 10; ++z) {
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 10; ++x) {
        stamped.AddPattern(x * size, y * size, z * size);
      }
    }
  }
  ASSERT_EQ(stamped.NumNodes(), 9000u);
  ASSERT_EQ(stamped.GetNbConnectedComponents(), 1000);

  const auto [welded, report] = WeldLattice(stamped, 1e-9 * size);
  const auto joined = GenerateBlock(cell, settings);
  EXPECT_EQ(welded->NumNodes(), joined->NumNodes());
  EXPECT_EQ(welded->NumBeams(), joined->NumBeams());
  EXPECT_EQ(welded->GetNbConnectedComponents(), 1);
  EXPECT_EQ(report.MergedNodes, 9000u - joined->NumNodes());
  EXPECT_EQ(report.CollapsedBeams + report.DuplicateBeams, 0u);

  // Positions agree to far below the tolerance: compared on a grid of 1e-12 cells.
  const double scale = 1e12;
  std::set<Point> weldedNodes;
  std::set<Point> joinedNodes;
  for (std::uint32_t v = 0; v < welded->NumNodes(); ++v) {
    weldedNodes.insert(Scaled(*welded, v, scale));
  }
  for (std::uint32_t v = 0; v < joined->NumNodes(); ++v) {
    joinedNodes.insert(Scaled(*joined, v, scale));
  }
  EXPECT_EQ(weldedNodes.size(), welded->NumNodes());
  EXPECT_EQ(weldedNodes, joinedNodes);
  EXPECT_EQ(BeamsOf(*welded, scale), BeamsOf(*joined, scale));
}

TEST(LatticeWelding, MergesExactlyThePairsCloserThanTheTolerance) {
  // Pairs inside one grid cell and across its faces, on either side of the origin and along
  // each axis, and pairs at or just beyond the tolerance.
  const double t = 0.25;
  struct Case {
    double A[3];
    double B[3];
    bool Merged;
  };
  const Case cases[] = {
      {{0.1, 0.1, 0.1}, {0.2, 0.1, 0.1}, true},       // inside one cell
      {{0.99, 0.5, 0.5}, {1.01, 0.5, 0.5}, true},     // across the face x = 1
      {{0.5, 2.99, 0.5}, {0.5, 3.01, 0.5}, true},     // across y = 3
      {{0.5, -0.01, 0.5}, {0.5, 0.01, 0.5}, true},    // inside one cell, about 0
      {{0.5, 0.5, -1.01}, {0.5, 0.5, -0.99}, true},   // across z = -1
      {{0.99, 0.99, 0.99}, {1.05, 1.05, 1.05}, true}, // across a corner
      {{0.0, 0.0, 0.0}, {0.25, 0.0, 0.0}, false},     // exactly the tolerance apart
      {{0.0, 0.0, 0.0}, {0.15, 0.15, 0.15}, false},   // 0.26 apart, inside the box of t
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "(" << c.A[0] << ", " << c.A[1] << ", " << c.A[2] << ") and (" << c.B[0] << ", "
                 << c.B[1] << ", " << c.B[2] << ")");
    for (bool reversed : {false, true}) {
      const double(&first)[3] = reversed ? c.B : c.A;
      const double(&second)[3] = reversed ? c.A : c.B;
      LatticeNBModel lattice;
      lattice.AddNode(first[0], first[1], first[2], 1);
      lattice.AddNode(second[0], second[1], second[2], 2);
      lattice.AddNode(5.0, 5.0, 5.0, 3);
      lattice.AddBeam(2, 3, 0, 0.1, 0.1);
      const auto [welded, report] = WeldLattice(lattice, t);
      EXPECT_EQ(welded->NumNodes(), c.Merged ? 2u : 3u);
      EXPECT_EQ(report.MergedNodes, c.Merged ? 1u : 0u);
      // The group keeps its first node's position.
      EXPECT_EQ((*welded)[0].X, first[0]);
      EXPECT_EQ(welded->NumBeams(), 1u);
    }
  }
}

TEST(LatticeWelding, ChainsMergeIntoOneNodeAndBeamsCollapseOrRepeat) {
  LatticeNBModel lattice;
  // 10, 11 and 12 form a chain of gaps below the tolerance (0.6 + 0.6 apart, ends 1.2 apart).
  lattice.AddNode(0.0, 0.0, 0.0, 10);
  lattice.AddNode(0.6, 0.0, 0.0, 11);
  lattice.AddNode(1.2, 0.0, 0.0, 12);
  lattice.AddNode(5.0, 0.0, 0.0, 20);
  lattice.AddNode(5.0, 0.5, 0.0, 21);
  lattice.AddNode(9.0, 9.0, 9.0, 30);
  lattice.AddBeam(10, 12, 0, 0.1, 0.1); // collapses
  lattice.AddBeam(11, 20, 1, 0.2, 0.3);
  lattice.AddBeam(12, 21, 2, 0.4, 0.5); // repeats beam 1 once welded
  lattice.AddBeam(20, 21, 3, 0.1, 0.1); // collapses
  lattice.AddBeam(21, 30, 4, 0.6, 0.7);
  const auto [welded, report] = WeldLattice(lattice, 0.7);
  EXPECT_EQ(welded->NumNodes(), 3u);
  EXPECT_EQ(welded->NumBeams(), 2u);
  EXPECT_EQ(report.MergedNodes, 3u);
  EXPECT_EQ(report.CollapsedBeams, 2u);
  EXPECT_EQ(report.DuplicateBeams, 1u);
  const auto first = welded->GetBeamFromNodeIds(0, 1);
  ASSERT_TRUE(first.second);
  EXPECT_EQ((*welded)[first.first].StartRadius, 0.2);
  EXPECT_EQ((*welded)[first.first].EndRadius, 0.3);
  EXPECT_TRUE(welded->GetBeamFromNodeIds(1, 2).second);

  // Tolerance 0 merges nothing; a negative or NaN tolerance is refused.
  const auto unchanged = WeldLattice(lattice, 0.0).Lattice;
  EXPECT_EQ(unchanged->NumNodes(), 6u);
  EXPECT_EQ(unchanged->NumBeams(), 5u);
  EXPECT_THROW(WeldLattice(lattice, -1.0), DesignError);
  EXPECT_THROW(WeldLattice(lattice, std::nan("")), DesignError);
  EXPECT_THROW(WeldLattice(lattice, 1e-300), DesignError);
}

// Dense clusters of distinct nodes, sparse scatter, chains and clusters far from the origin:
// the groups are those of the transitive closure of "closer than the tolerance", found here by
// testing every pair.
TEST(LatticeWelding, GroupsMatchEveryPairTestedOnClustersAndScatter) {
  struct Case {
    const char* Name;
    // Nodes uniformly in a cube of this edge about Centre.
    double Spread;
    double Centre;
    int Nodes;
    double Tolerance;
  };
  const Case cases[] = {
      {"dense cluster", 0.05, 0.0, 1500, 0.1},
      {"two-tolerance cube", 0.2, 0.5, 1500, 0.1},
      {"sparse scatter", 10.0, 0.0, 1500, 0.3},
      {"near the percolation point", 4.0, 0.0, 1500, 0.35},
      {"far from the origin", 1.0, 1.0e6, 1500, 0.08},
  };
  std::uint64_t state = 12345;
  const auto uniform = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state >> 11) / static_cast<double>(1ull << 53);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    LatticeNBModel lattice;
    std::vector<std::array<double, 3>> points;
    for (int v = 0; v < c.Nodes; ++v) {
      const std::array<double, 3> p{c.Centre + (uniform() - 0.5) * c.Spread,
                                    c.Centre + (uniform() - 0.5) * c.Spread,
                                    c.Centre + (uniform() - 0.5) * c.Spread};
      points.push_back(p);
      lattice.AddNode(p[0], p[1], p[2], static_cast<std::uint32_t>(v));
    }
    // Every pair, by union-find, roots the lowest index.
    std::vector<int> root(points.size());
    for (std::size_t v = 0; v < points.size(); ++v) {
      root[v] = static_cast<int>(v);
    }
    const std::function<int(int)> find = [&](int v) {
      return root[static_cast<std::size_t>(v)] == v
                 ? v
                 : root[static_cast<std::size_t>(v)] = find(root[static_cast<std::size_t>(v)]);
    };
    for (std::size_t a = 0; a < points.size(); ++a) {
      for (std::size_t b = a + 1; b < points.size(); ++b) {
        const double dx = points[a][0] - points[b][0];
        const double dy = points[a][1] - points[b][1];
        const double dz = points[a][2] - points[b][2];
        if (dx * dx + dy * dy + dz * dz < c.Tolerance * c.Tolerance) {
          const int ra = find(static_cast<int>(a));
          const int rb = find(static_cast<int>(b));
          root[static_cast<std::size_t>(std::max(ra, rb))] = std::min(ra, rb);
        }
      }
    }
    std::set<std::tuple<double, double, double>> expected;
    for (std::size_t v = 0; v < points.size(); ++v) {
      if (find(static_cast<int>(v)) == static_cast<int>(v)) {
        expected.insert({points[v][0], points[v][1], points[v][2]});
      }
    }
    const auto [welded, report] = WeldLattice(lattice, c.Tolerance);
    std::set<std::tuple<double, double, double>> found;
    for (std::uint32_t v = 0; v < welded->NumNodes(); ++v) {
      found.insert({(*welded)[v].X, (*welded)[v].Y, (*welded)[v].Z});
    }
    EXPECT_EQ(welded->NumNodes(), expected.size());
    EXPECT_EQ(found, expected);
    EXPECT_EQ(report.MergedNodes, points.size() - expected.size());
  }
}
