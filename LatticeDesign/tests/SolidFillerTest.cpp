// Filling solids: every node inside or on the surface, no beam through it, nothing inside left
// out, checked by brute force over every triangle rather than through the library's hierarchy.
#include "BlockGeneration.h"
#include "DesignError.h"
#include "Interrupted.h"
#include "Interrupter.h"
#include "LatticeNBModel.h"
#include "MeshSolid.h"
#include "SolidFilling.h"
#include "TestSolids.h"
#include "UnitCell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

namespace {

using LatticeDesign::FilledSolid;
using LatticeDesign::FillEstimate;
using LatticeDesign::FillSettings;
using LatticeDesign::FillSolid;
using LatticeDesign::FillSolidReporting;
using LatticeDesign::MeshSolid;
using LatticeDesign::PlanFill;
using LatticeDesign::TriangleMesh;
using LatticeDesign::UnitCell;
using Point = TriangleMesh::Point;

constexpr double Pi = 3.14159265358979323846;

std::vector<Point> Positions(const LatticeNBModel& lattice) {
  std::vector<Point> positions;
  for (std::uint32_t v = 0; v < lattice.NumNodes(); ++v) {
    positions.push_back({lattice[v].X, lattice[v].Y, lattice[v].Z});
  }
  return positions;
}

// Positions rounded to 1e-7, to compare lattices built by different routes.
using Rounded = std::array<long long, 3>;
Rounded Round(const Point& p) {
  return {std::llround(p[0] * 1e7), std::llround(p[1] * 1e7), std::llround(p[2] * 1e7)};
}

std::set<std::pair<Rounded, Rounded>> BeamSet(const LatticeNBModel& lattice) {
  std::set<std::pair<Rounded, Rounded>> beams;
  LatticeNBModel::edge_iterator edge, last;
  for (boost::tie(edge, last) = lattice.GetBeams(); edge != last; ++edge) {
    const auto ends = lattice.GetNodes(*edge);
    const Rounded a = Round({lattice[ends.first].X, lattice[ends.first].Y, lattice[ends.first].Z});
    const Rounded b =
        Round({lattice[ends.second].X, lattice[ends.second].Y, lattice[ends.second].Z});
    beams.insert(std::minmax(a, b));
  }
  return beams;
}

// The test's own turn about x, then y, then z.
Point Turned(const Point& p, const std::array<double, 3>& degrees) {
  Point q = p;
  for (int axis = 0; axis < 3; ++axis) {
    const double angle = degrees[static_cast<std::size_t>(axis)] * Pi / 180.0;
    const std::size_t i = static_cast<std::size_t>((axis + 1) % 3);
    const std::size_t j = static_cast<std::size_t>((axis + 2) % 3);
    const double a = q[i], b = q[j];
    q[i] = std::cos(angle) * a - std::sin(angle) * b;
    q[j] = std::sin(angle) * a + std::cos(angle) * b;
  }
  return q;
}

struct FillCase {
  const char* Name;
  TriangleMesh (*Mesh)();
  const char* Cell;
  std::array<double, 3> Rotation;
};

TriangleMesh SphereMesh() {
  return TestSolids::Sphere({0.2, 0.1, -0.15}, 3.1, 24, 48);
}
TriangleMesh TorusMesh() {
  return TestSolids::Torus({0.1, -0.2, 0.05}, 3.0, 1.2, 48, 24);
}

class SolidFilling : public testing::TestWithParam<FillCase> {};

TEST_P(SolidFilling, KeepsEverythingInsideAndNothingOutside) {
  const FillCase& test = GetParam();
  const TriangleMesh mesh = test.Mesh();
  const MeshSolid solid(mesh, test.Name);
  const UnitCell cell = UnitCell::BuiltIn(test.Cell);
  FillSettings settings;
  settings.CellSize = {0.7, 0.7, 0.7};
  settings.RotationDegrees = test.Rotation;
  // Beams that only clip the solid leave pieces of their own near the surface: single beams,
  // which the largest part leaves out.
  const auto everything = FillSolid(cell, solid, settings);
  int* part = nullptr;
  int* sizes = nullptr;
  const int parts = everything->GetNbConnectedComponents(part, sizes);
  std::vector<int> partSizes(sizes, sizes + parts);
  delete[] part;
  delete[] sizes;
  std::sort(partSizes.rbegin(), partSizes.rend());
  for (std::size_t other = 1; other < partSizes.size(); ++other) {
    EXPECT_LE(partSizes[other], 2) << "a part of " << partSizes[other] << " nodes broke off";
  }
  settings.LargestPartOnly = true;
  const auto lattice = FillSolid(cell, solid, settings);
  const double tolerance = 1e-9 * 0.7;

  ASSERT_GT(lattice->NumBeams(), 100u);
  EXPECT_EQ(lattice->GetNbConnectedComponents(), 1);
  EXPECT_EQ(lattice->NumNodes() + static_cast<std::uint32_t>(
                                      std::accumulate(partSizes.begin() + 1, partSizes.end(), 0)),
            everything->NumNodes());
  std::set<Rounded> kept;
  for (const Point& p : Positions(*lattice)) {
    kept.insert(Round(p));
    const bool inside = TestSolids::WindingNumber(mesh, p) > 0.5;
    EXPECT_TRUE(inside || TestSolids::SurfaceDistance(mesh, p) <= tolerance)
        << "node at " << p[0] << ", " << p[1] << ", " << p[2];
  }
  LatticeNBModel::edge_iterator edge, last;
  for (boost::tie(edge, last) = lattice->GetBeams(); edge != last; ++edge) {
    const auto ends = lattice->GetNodes(*edge);
    const Point a{(*lattice)[ends.first].X, (*lattice)[ends.first].Y, (*lattice)[ends.first].Z};
    const Point b{(*lattice)[ends.second].X, (*lattice)[ends.second].Y, (*lattice)[ends.second].Z};
    EXPECT_FALSE(TestSolids::SegmentMeetsSurface(mesh, a, b, tolerance))
        << "beam from " << a[0] << ", " << a[1] << ", " << a[2];
  }

  // Every node of the untrimmed lattice that lies inside, clear of the surface, is kept: the
  // same lattice generated over a block wider than the solid, turned as the fill turns it.
  LatticeDesign::BlockSettings block;
  block.Cells[0] = block.Cells[1] = block.Cells[2] = 16;
  for (double& size : block.CellSize) {
    size = 0.7;
  }
  for (double& origin : block.Origin) {
    origin = -8 * 0.7;
  }
  const auto whole = LatticeDesign::GenerateBlock(cell, block);
  int inside = 0;
  const auto box = solid.Box();
  for (const Point& q : Positions(*whole)) {
    const Point p = Turned(q, test.Rotation);
    bool inBox = true;
    for (std::size_t axis = 0; axis < 3; ++axis) {
      inBox = inBox && p[axis] >= box[0][axis] && p[axis] <= box[1][axis];
    }
    if (inBox && TestSolids::WindingNumber(mesh, p) > 0.5 &&
        TestSolids::SurfaceDistance(mesh, p) > 1e-6) {
      ++inside;
      EXPECT_EQ(kept.count(Round(p)), 1u)
          << "inside node left out: " << p[0] << ", " << p[1] << ", " << p[2];
    }
  }
  EXPECT_GT(inside, 50);
}

INSTANTIATE_TEST_SUITE_P(
    Solids, SolidFilling,
    testing::Values(FillCase{"sphere_bcc", SphereMesh, "bcc", {0, 0, 0}},
                    FillCase{"sphere_octet_turned", SphereMesh, "octet", {10, 20, 30}},
                    FillCase{"torus_bcc", TorusMesh, "bcc", {0, 0, 0}},
                    FillCase{"torus_kelvin_turned", TorusMesh, "kelvin", {0, 35, 0}}),
    [](const testing::TestParamInfo<FillCase>& info) { return std::string(info.param.Name); });

TEST(SolidFilling, CubeShapedSolidGivesTheJoinedBlock) {
  // Faces on lattice planes: every node of the block is on the solid or inside it. The block is
  // wider than the pieces the fill generates it in, whose shared faces hold beams of cubic cells.
  for (const char* name : {"cubic", "bcc", "octet"}) {
    const UnitCell cell = UnitCell::BuiltIn(name);
    const MeshSolid solid(TestSolids::Box({0, 0, 0}, {19, 10, 3}), "box");
    const auto filled = FillSolid(cell, solid, FillSettings());
    LatticeDesign::BlockSettings block;
    block.Cells[0] = 19;
    block.Cells[1] = 10;
    block.Cells[2] = 3;
    const auto joined = LatticeDesign::GenerateBlock(cell, block);
    EXPECT_EQ(filled->NumNodes(), joined->NumNodes()) << name;
    EXPECT_EQ(filled->NumBeams(), joined->NumBeams()) << name;
    EXPECT_EQ(BeamSet(*filled), BeamSet(*joined)) << name;
  }
  // By formula: n^3 bcc cells have (n+1)^3 + n^3 nodes and 8 n^3 beams.
  const MeshSolid cube(TestSolids::Box({0, 0, 0}, {4, 4, 4}), "cube");
  const auto bcc = FillSolid(UnitCell::BuiltIn("bcc"), cube, FillSettings());
  EXPECT_EQ(bcc->NumNodes(), 125u + 64u);
  EXPECT_EQ(bcc->NumBeams(), 8u * 64u);
  EXPECT_EQ(bcc->GetNbConnectedComponents(), 1);
}

TEST(SolidFilling, InvertedNormalsGiveTheSameFill) {
  const TriangleMesh mesh = TorusMesh();
  FillSettings settings;
  settings.CellSize = {0.6, 0.6, 0.6};
  const UnitCell cell = UnitCell::BuiltIn("bcc");
  const auto outward = FillSolid(cell, MeshSolid(mesh, "torus"), settings);
  const auto inward = FillSolid(cell, MeshSolid(TestSolids::Inverted(mesh), "inverted"), settings);
  EXPECT_GT(outward->NumBeams(), 100u);
  EXPECT_EQ(BeamSet(*outward), BeamSet(*inward));
}

TEST(SolidFilling, MinimumLengthAndLargestPart) {
  // Two spheres apart: two parts, the larger one kept alone when asked.
  const TriangleMesh twoSpheres = TestSolids::Joined(TestSolids::Sphere({0, 0, 0}, 2.6, 16, 32),
                                                     TestSolids::Sphere({7, 0, 0}, 1.6, 16, 32));
  const MeshSolid solid(twoSpheres, "two spheres");
  const UnitCell cell = UnitCell::BuiltIn("bcc");
  FillSettings settings;
  settings.CellSize = {0.5, 0.5, 0.5};
  const auto both = FillSolid(cell, solid, settings);
  EXPECT_EQ(both->GetNbConnectedComponents(), 2);
  settings.LargestPartOnly = true;
  FilledSolid reported = FillSolidReporting(cell, solid, settings);
  const std::unique_ptr<LatticeNBModel> largest = std::move(reported.Lattice);
  EXPECT_EQ(largest->GetNbConnectedComponents(), 1);
  EXPECT_LT(largest->NumNodes(), both->NumNodes());
  // What was dropped is the smaller sphere's part, whole.
  EXPECT_EQ(reported.DroppedParts, 1u);
  EXPECT_EQ(reported.DroppedNodes + largest->NumNodes(), both->NumNodes());
  EXPECT_EQ(reported.DroppedBeams + largest->NumBeams(), both->NumBeams());
  for (const Point& p : Positions(*largest)) {
    EXPECT_LT(p[0], 3.0) << "a node of the smaller sphere was kept";
  }

  // Pieces shorter than the minimum length go; longer ones stay.
  settings.LargestPartOnly = false;
  settings.MinLength = 0.2;
  const auto trimmed = FillSolid(cell, solid, settings);
  EXPECT_LT(trimmed->NumBeams(), both->NumBeams());
  int shortInBoth = 0;
  LatticeNBModel::edge_iterator edge, last;
  for (boost::tie(edge, last) = trimmed->GetBeams(); edge != last; ++edge) {
    const auto ends = trimmed->GetNodes(*edge);
    const auto& a = (*trimmed)[ends.first];
    const auto& b = (*trimmed)[ends.second];
    EXPECT_GE(std::hypot(a.X - b.X, a.Y - b.Y, a.Z - b.Z), 0.2 - 1e-12);
  }
  for (boost::tie(edge, last) = both->GetBeams(); edge != last; ++edge) {
    const auto ends = both->GetNodes(*edge);
    const auto& a = (*both)[ends.first];
    const auto& b = (*both)[ends.second];
    shortInBoth += std::hypot(a.X - b.X, a.Y - b.Y, a.Z - b.Z) < 0.2 ? 1 : 0;
  }
  EXPECT_EQ(trimmed->NumBeams() + static_cast<std::uint32_t>(shortInBoth), both->NumBeams());

  // Stubs under the shortest kept go, whole beams shorter than it stay: with 0.5 every whole
  // beam (0.43 long) is shorter. A whole beam's ends lie on the lattice's grid of 0.25.
  settings.MinLength = 0.0;
  settings.MinStubLength = 0.5;
  const auto unstubbed = FillSolid(cell, solid, settings);
  const auto onGrid = [](const LatticeNBModel::Node<double>& n) {
    for (const double c : {n.X, n.Y, n.Z}) {
      if (std::fabs(c / 0.25 - std::round(c / 0.25)) > 1e-9) {
        return false;
      }
    }
    return true;
  };
  const auto count = [&](const LatticeNBModel& lattice, bool whole, double shorter) {
    int found = 0;
    LatticeNBModel::edge_iterator e, end;
    for (boost::tie(e, end) = lattice.GetBeams(); e != end; ++e) {
      const auto ends = lattice.GetNodes(*e);
      const auto& a = lattice[ends.first];
      const auto& b = lattice[ends.second];
      const bool isWhole = onGrid(a) && onGrid(b);
      found += isWhole == whole && std::hypot(a.X - b.X, a.Y - b.Y, a.Z - b.Z) < shorter ? 1 : 0;
    }
    return found;
  };
  EXPECT_GT(count(*both, false, 0.5), 0);
  EXPECT_EQ(count(*unstubbed, false, 0.5), 0);
  EXPECT_GT(count(*unstubbed, true, 0.5), 100);
  EXPECT_EQ(count(*unstubbed, true, 0.5), count(*both, true, 0.5));
  EXPECT_EQ(unstubbed->NumBeams() + static_cast<std::uint32_t>(count(*both, false, 0.5)),
            both->NumBeams());
}

TEST(SolidFilling, CutEndsTakeTheirBeamsRadiusOrTheGradedOne) {
  const MeshSolid solid(TestSolids::Sphere({0, 0, 0}, 2.3, 16, 32), "sphere");
  FillSettings settings;
  settings.CornerRadius = 0.1;
  settings.InnerRadius = 0.1;
  const auto constant = FillSolid(UnitCell::BuiltIn("bcc"), solid, settings);
  EXPECT_DOUBLE_EQ(constant->GetMinRadius(), 0.1);
  EXPECT_DOUBLE_EQ(constant->GetMaxRadius(), 0.1);
  // Graded by depth: the surface nodes get the smallest radius.
  settings.NodeRadius = [&solid](double x, double y, double z) {
    return 0.05 + 0.1 * solid.Distance({x, y, z});
  };
  const auto graded = FillSolid(UnitCell::BuiltIn("bcc"), solid, settings);
  EXPECT_NEAR(graded->GetMinRadius(), 0.05, 1e-9);
  EXPECT_GT(graded->GetMaxRadius(), 0.2);
  settings.NodeRadius = [](double, double, double) { return -1.0; };
  EXPECT_THROW(FillSolid(UnitCell::BuiltIn("bcc"), solid, settings), LatticeDesign::DesignError);
}

TEST(SolidFilling, PlanEstimatesTheResult) {
  const TriangleMesh mesh = SphereMesh();
  const MeshSolid solid(mesh, "sphere");
  FillSettings settings;
  settings.CellSize = {0.5, 0.5, 0.5};
  const UnitCell cell = UnitCell::BuiltIn("bcc");
  const FillEstimate plan = PlanFill(cell, solid, mesh.EnclosedVolume(), settings);
  const auto lattice = FillSolid(cell, solid, settings);
  // Never below the beams built, and not far above.
  EXPECT_GE(plan.Beams, lattice->NumBeams());
  EXPECT_LT(plan.Beams, lattice->NumBeams() * 1.4);
  EXPECT_NEAR(static_cast<double>(plan.Nodes), lattice->NumNodes(), 0.25 * lattice->NumNodes());
  settings.CellSize = {1e-6, 1e-6, 1e-6};
  EXPECT_THROW(PlanFill(cell, solid, 1.0, settings), LatticeDesign::DesignError);
}

} // namespace

// Tapered beams, cut at the surface: each piece keeps the radius its beam has where it is cut.
// Every bcc beam runs from a corner (radius Rc) to the centre (Ri) over the same length L, so a
// piece of length l changes radius by (Ri - Rc) l / L from its corner side to its centre side.
TEST(SolidFilling, CutEndsTakeTheTaperedBeamsRadiusAtTheCut) {
  const MeshSolid solid(TestSolids::Sphere({0.1, 0.2, 0.3}, 1.7, 16, 32), "sphere");
  FillSettings settings;
  settings.CellSize = {0.5, 0.5, 0.5};
  settings.CornerRadius = 0.02;
  settings.InnerRadius = 0.08;
  const auto lattice = FillSolid(UnitCell::BuiltIn("bcc"), solid, settings);
  const double full = 0.5 * std::sqrt(3.0) / 2.0;
  int cut = 0;
  LatticeNBModel::edge_iterator edge, last;
  for (boost::tie(edge, last) = lattice->GetBeams(); edge != last; ++edge) {
    const auto ends = lattice->GetNodes(*edge);
    const auto& a = (*lattice)[ends.first];
    const auto& b = (*lattice)[ends.second];
    const auto& beam = (*lattice)[*edge];
    const bool sameWay = beam.StartId == a.Id;
    const double ra = sameWay ? beam.StartRadius : beam.EndRadius;
    const double rb = sameWay ? beam.EndRadius : beam.StartRadius;
    const double length = std::hypot(a.X - b.X, a.Y - b.Y, a.Z - b.Z);
    EXPECT_NEAR(std::fabs(rb - ra), (0.08 - 0.02) * length / full, 1e-9)
        << "a piece of length " << length << " with radii " << ra << " and " << rb;
    for (const double r : {ra, rb}) {
      EXPECT_GE(r, 0.02 - 1e-12);
      EXPECT_LE(r, 0.08 + 1e-12);
    }
    cut += length < full - 1e-9 ? 1 : 0;
  }
  EXPECT_GT(cut, 50) << "the sphere cuts too few beams to show anything";
}

namespace {

// Records the percents the fill reports, and asks it to stop from StopAt on.
struct RecordingProgress : LatticeProgress::Interrupter {
  std::vector<int> Percents;
  int StopAt = 101;
  bool wasInterrupted(int percent) override {
    Percents.push_back(percent);
    return percent >= StopAt;
  }
};

TEST(SolidFilling, ProgressAdvancesThroughTheFillAndStopsIt) {
  // A sphere of 20 cells across: even when the whole box is one block, the fill reports its way
  // through it, in order, ending at 100 %.
  const TriangleMesh sphere = TestSolids::Sphere({0.0, 0.0, 0.0}, 5.0, 24, 48);
  const MeshSolid solid(sphere, "sphere");
  FillSettings settings;
  settings.CellSize = {0.5, 0.5, 0.5};
  settings.CornerRadius = settings.InnerRadius = 0.02;
  RecordingProgress progress;
  FillSolid(UnitCell::BuiltIn("bcc"), solid, settings, progress);
  const std::vector<int>& percents = progress.Percents;
  ASSERT_FALSE(percents.empty());
  EXPECT_EQ(percents.back(), 100);
  std::set<int> between;
  for (std::size_t i = 0; i < percents.size(); ++i) {
    EXPECT_GE(percents[i], 0);
    if (i > 0) {
      EXPECT_GE(percents[i], percents[i - 1]) << "report " << i;
    }
    if (percents[i] > 0 && percents[i] < 100) {
      between.insert(percents[i]);
    }
  }
  // Whole percentages seen before the end, spread over the work.
  EXPECT_GE(between.size(), 20u);
  EXPECT_LE(*between.begin(), 10);
  EXPECT_GE(*between.rbegin(), 90);

  // Asked to stop halfway, the fill throws at its next check.
  RecordingProgress stopping;
  stopping.StopAt = 50;
  EXPECT_THROW(FillSolid(UnitCell::BuiltIn("bcc"), solid, settings, stopping),
               LatticeProgress::Interrupted);
  ASSERT_FALSE(stopping.Percents.empty());
  EXPECT_LT(stopping.Percents.back(), 60);
}

} // namespace

// Cells far larger than the solid: of a bcc lattice with a corner at the cube's corner, only
// the half diagonals from that corner that point into the cube lie in it, from the corner to
// where they leave it (worked out here from the turn about x, then y, then z). Nothing else
// is kept, nothing overflows on the way, and only cells whose nodes lie past the largest
// double are refused.
TEST(SolidFilling, CellsFarLargerThanTheSolidKeepWhatLiesInIt) {
  const MeshSolid cube(TestSolids::Box({0, 0, 0}, {4, 4, 4}), "cube");
  const double pi = 3.14159265358979323846;
  for (const double size : {1e10, 1e200, 1e300, 1e308}) {
    for (const std::array<double, 3>& degrees :
         {std::array<double, 3>{0, 0, 0}, std::array<double, 3>{10, 20, 30}}) {
      FillSettings settings;
      settings.CellSize = {size, size, size};
      settings.RotationDegrees = degrees;
      settings.CornerRadius = settings.InnerRadius = 0.1;
      const auto filled = FillSolid(UnitCell::BuiltIn("bcc"), cube, settings);
      const std::string where = std::to_string(size) + " turned " + std::to_string(degrees[2]);
      std::vector<std::array<double, 3>> expected;
      const double ax = degrees[0] * pi / 180, ay = degrees[1] * pi / 180,
                   az = degrees[2] * pi / 180;
      for (int k = 0; k < 8; ++k) {
        std::array<double, 3> d{k & 1 ? -1.0 : 1.0, k & 2 ? -1.0 : 1.0, k & 4 ? -1.0 : 1.0};
        d = {d[0], std::cos(ax) * d[1] - std::sin(ax) * d[2],
             std::sin(ax) * d[1] + std::cos(ax) * d[2]};
        d = {std::cos(ay) * d[0] + std::sin(ay) * d[2], d[1],
             -std::sin(ay) * d[0] + std::cos(ay) * d[2]};
        d = {std::cos(az) * d[0] - std::sin(az) * d[1], std::sin(az) * d[0] + std::cos(az) * d[1],
             d[2]};
        if (d[0] > 1e-9 && d[1] > 1e-9 && d[2] > 1e-9) {
          const double scale = 4 / std::max({d[0], d[1], d[2]});
          expected.push_back({d[0] * scale, d[1] * scale, d[2] * scale});
        }
      }
      ASSERT_EQ(filled->NumBeams(), expected.size()) << where;
      ASSERT_EQ(filled->NumNodes(), expected.size() + 1) << where;
      const auto& corner = (*filled)[0];
      EXPECT_NEAR(std::fabs(corner.X) + std::fabs(corner.Y) + std::fabs(corner.Z), 0.0, 1e-9)
          << where;
      for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& end = (*filled)[i + 1];
        EXPECT_NEAR(end.X, expected[i][0], 1e-9) << where;
        EXPECT_NEAR(end.Y, expected[i][1], 1e-9) << where;
        EXPECT_NEAR(end.Z, expected[i][2], 1e-9) << where;
      }
    }
  }
  const auto refusal = [&](const char* cell, double size, double turn) {
    FillSettings settings;
    settings.CellSize = {size, size, size};
    settings.RotationDegrees = {0, 0, turn};
    try {
      FillSolid(UnitCell::BuiltIn(cell), cube, settings);
    } catch (const LatticeDesign::DesignError& error) {
      return std::string(error.what());
    }
    return std::string("filled");
  };
  // No kelvin beam comes near the corner; turned, the cells' far corners pass 1.8e308.
  EXPECT_EQ(refusal("kelvin", 1e300, 0).rfind("no beam of the lattice lies inside the solid", 0),
            0u);
  EXPECT_EQ(refusal("bcc", 1.7e308, 45),
            "cells of 1.7e+308 x 1.7e+308 x 1.7e+308 put nodes past the largest number a "
            "coordinate holds (about 1.8e308): use smaller cells");
}
