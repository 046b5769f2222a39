// Joined blocks: counts against closed formulas, geometry against a naive stamp-and-merge of
// the same cells, radii, and refusals.
#include "BlockGeneration.h"
#include "DesignError.h"
#include "LatticeNBModel.h"
#include "UnitCell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <utility>

using LatticeDesign::BlockCounts;
using LatticeDesign::BlockSettings;
using LatticeDesign::CheckBlock;
using LatticeDesign::CountBlock;
using LatticeDesign::DesignError;
using LatticeDesign::GenerateBlock;
using LatticeDesign::UnitCell;

namespace {

// The size of a block in cells, with counts of the corners, faces and edges that neighbouring
// cells share. The sides are 64-bit so that the products below are computed in 64 bits.
struct Block {
  std::uint64_t X, Y, Z;
  std::uint64_t Cells() const { return X * Y * Z; }
  // Lattice points at the cell corners.
  std::uint64_t Corners() const { return (X + 1) * (Y + 1) * (Z + 1); }
  // Cell faces, each counted once: the faces normal to x, then y, then z.
  std::uint64_t Faces() const { return (X + 1) * Y * Z + X * (Y + 1) * Z + X * Y * (Z + 1); }
  // Cell edges, each counted once.
  std::uint64_t Edges() const {
    // One term for each direction an edge can run: X edges in a row along x, on (Y + 1) * (Z + 1)
    // rows. One cell gives 4 + 4 + 4 = 12, and a 2 x 2 x 2 block gives 54.
    return X * (Y + 1) * (Z + 1) + (X + 1) * Y * (Z + 1) + (X + 1) * (Y + 1) * Z;
  }
};

// Ties a built-in cell's name to the expected number of nodes and beams as functions of the block.
// The name is passed to UnitCell::BuiltIn, so it has to be one that exists there.
struct CellFormula {
  const char* Name;
  std::function<std::uint64_t(const Block&)> Nodes;
  std::function<std::uint64_t(const Block&)> Beams;
};

// Closed forms, derived from the cells' geometry: shared corners, edges and faces count once.
// diamond uses only 4 of a cell's corners; the 4 corners of the block that no cell uses are
// those with an odd number of coordinates at the block's far end. kelvin has 4 nodes and 4
// beams on each cell face and 12 beams inside each cell.
const CellFormula Formulas[] = {
    {"cubic", [](const Block& b) { return b.Corners(); }, [](const Block& b) { return b.Edges(); }},
    {"bcc", [](const Block& b) { return b.Corners() + b.Cells(); },
     [](const Block& b) { return 8 * b.Cells(); }},
    {"fcc", [](const Block& b) { return b.Corners() + b.Faces(); },
     [](const Block& b) { return 4 * b.Faces(); }},
    {"octet", [](const Block& b) { return b.Corners() + b.Faces(); },
     [](const Block& b) { return 4 * b.Faces() + 12 * b.Cells(); }},
    {"diamond", [](const Block& b) { return b.Corners() - 4 + b.Faces() + 4 * b.Cells(); },
     [](const Block& b) { return 16 * b.Cells(); }},
    {"kelvin", [](const Block& b) { return 4 * b.Faces(); },
     [](const Block& b) { return 4 * b.Faces() + 12 * b.Cells(); }},
};

// Sets the cell counts and leaves the other settings at their defaults. The casts narrow to 32
// bits, which the small blocks here do not come near.
BlockSettings SettingsFor(const Block& block) {
  BlockSettings settings;
  settings.Cells[0] = static_cast<std::uint32_t>(block.X);
  settings.Cells[1] = static_cast<std::uint32_t>(block.Y);
  settings.Cells[2] = static_cast<std::uint32_t>(block.Z);
  return settings;
}

using Point = std::tuple<long long, long long, long long>;

// A position in steps of 1 / scale, rounded: the positions in these tests are multiples of it.
Point Scaled(const LatticeNBModel& model, LatticeNBModel::vertex_descriptor v, double scale) {
  // Integers can be compared and ordered exactly, which a set of positions needs. With a scale of
  // 32, x = 0.25 becomes 8.
  const auto& node = model[v];
  return {std::llround(node.X * scale), std::llround(node.Y * scale), std::llround(node.Z * scale)};
}

} // namespace

// The blocks include a single cell, where nothing is shared, and sides of different lengths, where
// a formula or a loop with two axes exchanged would give a wrong number.
TEST(BlockGeneration, CountsFollowTheFormulasAndTheBlockIsOnePart) {
  const Block blocks[] = {{1, 1, 1}, {2, 2, 2}, {3, 1, 2}, {2, 4, 3}, {10, 10, 10}};
  for (const CellFormula& formula : Formulas) {
    const UnitCell cell = UnitCell::BuiltIn(formula.Name);
    for (const Block& block : blocks) {
      SCOPED_TRACE(std::string(formula.Name) + " " + std::to_string(block.X) + "x" +
                   std::to_string(block.Y) + "x" + std::to_string(block.Z));
      const BlockSettings settings = SettingsFor(block);
      const auto lattice = GenerateBlock(cell, settings);
      EXPECT_EQ(lattice->NumNodes(), formula.Nodes(block));
      EXPECT_EQ(lattice->NumBeams(), formula.Beams(block));
      // Matching counts do not prove that the cells are joined; a single component does.
      EXPECT_EQ(lattice->GetNbConnectedComponents(), 1);
      // CountBlock has to agree with the lattice that is really built, as well as with the
      // formulas.
      const auto counts = CountBlock(cell, settings);
      EXPECT_EQ(counts.Nodes, lattice->NumNodes());
      EXPECT_EQ(counts.Beams, lattice->NumBeams());
    }
  }
  // The two figures everyone quotes.
  const auto bcc = GenerateBlock(UnitCell::BuiltIn("bcc"), BlockSettings{});
  // The default settings give 10 x 10 x 10 cells: 11 * 11 * 11 corners plus 1000 centres are 2331
  // nodes, and 8 beams in each cell make 8000.
  EXPECT_EQ(bcc->NumNodes(), 2331u);
  EXPECT_EQ(bcc->NumBeams(), 8000u);
  const auto cubic = GenerateBlock(UnitCell::BuiltIn("cubic"), BlockSettings{});
  EXPECT_EQ(cubic->NumNodes(), 1331u);
  // 10 * 11 * 11 edges in each of three directions. A change of the default block size would fail
  // here as well.
  EXPECT_EQ(cubic->NumBeams(), 3630u);
}

TEST(BlockGeneration, MatchesEveryCellStampedAndMergedByPosition) {
  // The reference: every cell's nodes and beams at their places, merged through a set of
  // positions (exact here: every position is a multiple of a quarter cell, scaled to integers).
  const Block block{2, 3, 2};
  for (const std::string& name : UnitCell::BuiltInNames()) {
    SCOPED_TRACE(name);
    const UnitCell cell = UnitCell::BuiltIn(name);
    BlockSettings settings = SettingsFor(block);
    // Three different sizes, and below three different origins, make an exchange of axes visible.
    // They are powers of two or short sums of them, so scaling brings in no rounding that matters.
    settings.CellSize[0] = 2.0;
    settings.CellSize[1] = 1.0;
    settings.CellSize[2] = 0.5;
    settings.Origin[0] = -1.0;
    settings.Origin[1] = 3.0;
    settings.Origin[2] = 0.25;
    // The smallest step between positions is 0.5 / Denominator, which this scale turns into 4; the
    // origin's 0.25 becomes 2 * Denominator. Positions therefore land on whole numbers.
    const double scale = 8.0 * cell.Denominator();
    std::set<Point> nodes;
    std::set<std::pair<Point, Point>> beams;
    for (std::uint64_t z = 0; z < block.Z; ++z) {
      for (std::uint64_t y = 0; y < block.Y; ++y) {
        for (std::uint64_t x = 0; x < block.X; ++x) {
          const std::uint64_t c[3] = {x, y, z};
          // Origin plus cell index plus the node's fraction of the cell, times the cell size.
          // Along x, a node halfway through cell 1 lies at -1 + 1.5 * 2 = 2.
          const auto place = [&](const UnitCell::Node& node) {
            long long p[3];
            for (int a = 0; a < 3; ++a) {
              const double value =
                  settings.Origin[a] +
                  (static_cast<double>(c[a]) +
                   static_cast<double>(node.Position[static_cast<std::size_t>(a)]) /
                       cell.Denominator()) *
                      settings.CellSize[a];
              p[a] = std::llround(value * scale);
            }
            return Point{p[0], p[1], p[2]};
          };
          for (const UnitCell::Node& node : cell.Nodes()) {
            nodes.insert(place(node));
          }
          for (const UnitCell::Beam& beam : cell.Beams()) {
            // Ordering the two ends makes a beam equal to its reverse, so one shared by
            // neighbouring cells enters the set once. std::minmax returns references to the
            // temporary points; they live until this statement ends, so its result must be used
            // here and not kept in a variable.
            beams.insert(
                std::minmax(place(cell.Nodes()[beam.Start]), place(cell.Nodes()[beam.End])));
          }
        }
      }
    }
    const auto lattice = GenerateBlock(cell, settings);
    std::set<Point> builtNodes;
    for (auto [v, end] = lattice->GetNodes(); v != end; ++v) {
      builtNodes.insert(Scaled(*lattice, *v, scale));
    }
    std::set<std::pair<Point, Point>> builtBeams;
    for (auto [e, end] = lattice->GetBeams(); e != end; ++e) {
      const auto ends = lattice->GetNodes(*e);
      builtBeams.insert(
          std::minmax(Scaled(*lattice, ends.first, scale), Scaled(*lattice, ends.second, scale)));
    }
    // The set drops repeated positions, so its size matches the node count just when no two nodes
    // coincide.
    EXPECT_EQ(builtNodes.size(), lattice->NumNodes()) << "two nodes share a position";
    EXPECT_EQ(builtNodes, nodes);
    EXPECT_EQ(builtBeams, beams);
  }
}

// Covers the two ways to set radii: fixed values for corner and inner nodes, then a function of
// position, with a lower limit and with a result that must be refused.
TEST(BlockGeneration, RadiiComeFromTheCornerAndInnerRadiiOrThePositionFunction) {
  const UnitCell bcc = UnitCell::BuiltIn("bcc");
  BlockSettings settings = SettingsFor({2, 2, 2});
  settings.CornerRadius = 0.1;
  settings.InnerRadius = 0.3;
  {
    const auto lattice = GenerateBlock(bcc, settings);
    for (auto [e, end] = lattice->GetBeams(); e != end; ++e) {
      const auto ends = lattice->GetNodes(*e);
      const auto radiusAt = [&](std::size_t v) {
        const auto& node = (*lattice)[v];
        // With the default cell size and origin, corners have whole coordinates and the body
        // centres lie at halves, so the fractional part tells them apart.
        const bool corner = std::fmod(node.X, 1.0) == 0.0 && std::fmod(node.Y, 1.0) == 0.0 &&
                            std::fmod(node.Z, 1.0) == 0.0;
        return corner ? 0.1 : 0.3;
      };
      EXPECT_EQ((*lattice)[*e].StartRadius, radiusAt(ends.first));
      EXPECT_EQ((*lattice)[*e].EndRadius, radiusAt(ends.second));
    }
  }
  // The corner and inner radii are still set to 0.1 and 0.3, so the checks below also show that
  // the function takes precedence over them.
  settings.NodeRadius = [](double x, double y, double z) { return 0.01 + 0.1 * x + 0.01 * y * z; };
  // Raises small results: the function gives 0.01 at the origin, which becomes 0.05, while 0.12 at
  // (1, 1, 1) stays as it is.
  settings.MinRadius = 0.05;
  const auto graded = GenerateBlock(bcc, settings);
  for (auto [e, end] = graded->GetBeams(); e != end; ++e) {
    const auto ends = graded->GetNodes(*e);
    const auto expected = [&](std::size_t v) {
      const auto& node = (*graded)[v];
      return std::fmax(0.05, 0.01 + 0.1 * node.X + 0.01 * node.Y * node.Z);
    };
    EXPECT_DOUBLE_EQ((*graded)[*e].StartRadius, expected(ends.first));
    EXPECT_DOUBLE_EQ((*graded)[*e].EndRadius, expected(ends.second));
  }
  // The beams at the origin sit at the limit, so the smallest radius in the lattice is the limit
  // itself.
  EXPECT_DOUBLE_EQ(graded->GetMinRadius(), 0.05);

  // Negative for the nodes at x = 2; the centres at x = 1.5 still get 0.1. MinRadius is still
  // 0.05, so this also checks that a negative radius is refused and not raised to the limit.
  settings.NodeRadius = [](double x, double, double) { return x > 1.5 ? -1.0 : 0.1; };
  EXPECT_THROW(GenerateBlock(bcc, settings), DesignError);
}

TEST(BlockGeneration, RefusesBadSettingsAndBlocksBeyondThirtyTwoBitIds) {
  const UnitCell bcc = UnitCell::BuiltIn("bcc");
  // Starts from the default settings and spoils one thing, so the refusal can be traced to that
  // change. The expected words may stand anywhere in the message.
  const auto refuses = [&](const std::function<void(BlockSettings&)>& change,
                           const std::string& expected) {
    BlockSettings settings;
    change(settings);
    try {
      CountBlock(bcc, settings);
      // Reached when nothing was thrown. It records a failure without leaving the test, so the
      // remaining refusals are still tried.
      ADD_FAILURE() << "accepted, expected: " << expected;
    } catch (const DesignError& error) {
      EXPECT_NE(std::string(error.what()).find(expected), std::string::npos) << error.what();
    }
  };
  refuses([](BlockSettings& s) { s.Cells[1] = 0; }, "at least 1");
  // Every ordered comparison with NaN is false, so a check written as "size <= 0" would let it
  // through.
  refuses([](BlockSettings& s) { s.CellSize[2] = std::nan(""); }, "cell size");
  refuses([](BlockSettings& s) { s.CellSize[0] = -1.0; }, "cell size");
  refuses([](BlockSettings& s) { s.InnerRadius = HUGE_VAL; }, "inner radius");
  refuses([](BlockSettings& s) { s.Origin[0] = HUGE_VAL; }, "origin");
  // A thousand million cells would need 8000 million beams, more than the roughly 4295 million
  // values of a 32-bit id.
  refuses([](BlockSettings& s) { s.Cells[0] = s.Cells[1] = s.Cells[2] = 1000; }, "too many cells");
  // 6.4e28 cells: more than 64 bits count, so the message names the three factors.
  refuses([](BlockSettings& s) { s.Cells[0] = s.Cells[1] = s.Cells[2] = 4000000000u; },
          "too many cells: 4000000000 x 4000000000 x 4000000000 bcc cells");
}
