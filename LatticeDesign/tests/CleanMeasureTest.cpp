// Cleaning and measuring, against counts and volumes worked out by hand.
#include "BlockGeneration.h"
#include "DesignError.h"
#include "LatticeCleaning.h"
#include "LatticeMeasures.h"
#include "LatticeNBModel.h"
#include "UnitCell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <tuple>
#include <vector>

using LatticeDesign::BlockCounts;
using LatticeDesign::BlockSettings;
using LatticeDesign::CheckBlock;
using LatticeDesign::CleanLattice;
using LatticeDesign::CleanReport;
using LatticeDesign::CleanSettings;
using LatticeDesign::CountBlock;
using LatticeDesign::DesignError;
using LatticeDesign::GenerateBlock;
using LatticeDesign::LatticeMeasures;
using LatticeDesign::MeasureLattice;
using LatticeDesign::UnitCell;

namespace {

const double Pi = std::acos(-1.0);

// A square cycle 1-2-3-4 with a tail 4-5-6, a beam 7-8 of no length, a triangle 9-10-11 apart,
// a lone beam 12-13 and a node 14 with no beam.
void BuildFixture(LatticeNBModel& lattice) {
  const double points[][3] = {{0, 0, 0},  {1, 0, 0}, {1, 1, 0}, {0, 1, 0},   {-1, 1, 0},
                              {-2, 1, 0}, {5, 5, 5}, {5, 5, 5}, {8, 0, 0},   {9, 0, 0},
                              {8, 1, 0},  {0, 8, 0}, {0, 9, 0}, {20, 20, 20}};
  std::uint32_t id = 1;
  for (const auto& p : points) {
    lattice.AddNode(p[0], p[1], p[2], id++);
  }
  const std::uint32_t beams[][2] = {{1, 2}, {2, 3},  {3, 4},   {4, 1},  {4, 5},  {5, 6},
                                    {7, 8}, {9, 10}, {10, 11}, {11, 9}, {12, 13}};
  std::uint32_t beamId = 0;
  for (const auto& b : beams) {
    lattice.AddBeam(b[0], b[1], beamId++, 0.1, 0.1);
  }
}

using Position = std::tuple<double, double, double>;

std::set<Position> PositionsOf(const LatticeNBModel& lattice) {
  std::set<Position> positions;
  for (auto [v, end] = lattice.GetNodes(); v != end; ++v) {
    positions.insert({lattice[*v].X, lattice[*v].Y, lattice[*v].Z});
  }
  return positions;
}

} // namespace

TEST(LatticeCleaning, RemovesWhatEachSettingNamesAndNothingElse) {
  LatticeNBModel lattice;
  BuildFixture(lattice);
  struct Case {
    const char* Name;
    CleanSettings::Dangling Dangling;
    std::uint32_t MinPart;
    std::uint32_t Nodes, Beams;
    std::uint64_t Dangled, Stranded, SmallParts, SmallPartNodes;
  };
  using D = CleanSettings::Dangling;
  const Case cases[] = {
      // The zero-length beam goes in every case, leaving 7 and 8 stranded.
      {"zero length only", D::Keep, 0, 12, 10, 0, 2, 0, 0},
      // 5-6 and 12-13 dangle; 4-5 only once 5-6 is gone.
      {"dangling once", D::Once, 0, 9, 8, 2, 5, 0, 0},
      {"dangling repeatedly", D::Repeatedly, 0, 8, 7, 3, 6, 0, 0},
      // The triangle (3 nodes) and node 14 (1 node) are parts below 4 nodes.
      {"small parts", D::Repeatedly, 4, 4, 4, 3, 6, 2, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    CleanSettings settings;
    settings.DanglingBeams = c.Dangling;
    settings.MinPartNodes = c.MinPart;
    const auto [cleaned, report] = CleanLattice(lattice, settings);
    EXPECT_EQ(cleaned->NumNodes(), c.Nodes);
    EXPECT_EQ(cleaned->NumBeams(), c.Beams);
    EXPECT_EQ(report.ZeroLengthBeams, 1u);
    EXPECT_EQ(report.DanglingBeams, c.Dangled);
    EXPECT_EQ(report.StrandedNodes, c.Stranded);
    EXPECT_EQ(report.SmallParts, c.SmallParts);
    EXPECT_EQ(report.SmallPartNodes, c.SmallPartNodes);
    EXPECT_EQ(cleaned->NumBeams(), 11u - 1u - c.Dangled - report.SmallPartBeams);
  }
  // The last case leaves exactly the square.
  CleanSettings settings;
  settings.DanglingBeams = D::Repeatedly;
  settings.MinPartNodes = 4;
  const auto [square, report] = CleanLattice(lattice, settings);
  EXPECT_EQ(PositionsOf(*square), (std::set<Position>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
  EXPECT_EQ(square->GetNbConnectedComponents(), 1);

  settings.ZeroLength = std::nan("");
  EXPECT_THROW(CleanLattice(lattice, settings), DesignError);
}

TEST(LatticeCleaning, ShortBeamsGoUpToTheZeroLengthAndAJoinedBlockLosesNothing) {
  LatticeNBModel lattice;
  lattice.AddNode(0, 0, 0, 0);
  lattice.AddNode(1e-7, 0, 0, 1);
  lattice.AddNode(1, 0, 0, 2);
  lattice.AddBeam(0, 1, 0, 0.1, 0.1);
  lattice.AddBeam(1, 2, 1, 0.1, 0.1);
  CleanSettings settings;
  settings.ZeroLength = 1e-6;
  EXPECT_EQ(CleanLattice(lattice, settings).Lattice->NumBeams(), 1u);
  settings.ZeroLength = 1e-8;
  EXPECT_EQ(CleanLattice(lattice, settings).Lattice->NumBeams(), 2u);

  // A joined block has no dangling beam and one part.
  const auto block = GenerateBlock(UnitCell::BuiltIn("octet"), BlockSettings{});
  settings = CleanSettings{};
  settings.DanglingBeams = CleanSettings::Dangling::Repeatedly;
  settings.MinPartNodes = 1000000;
  EXPECT_EQ(CleanLattice(*block, settings).Lattice->NumNodes(), 0u)
      << "a part below the size limit must go";
  settings.MinPartNodes = 2;
  const auto [cleaned, report] = CleanLattice(*block, settings);
  EXPECT_EQ(cleaned->NumBeams(), block->NumBeams());
  EXPECT_EQ(report.DanglingBeams, 0u);
}

TEST(LatticeMeasures, TwoBeamsGiveTheConeVolumesLengthsAndValences) {
  LatticeNBModel lattice;
  lattice.AddNode(0, 0, 0, 0);
  lattice.AddNode(3, 0, 0, 1);
  lattice.AddNode(3, 4, 0, 2);
  lattice.AddBeam(0, 1, 0, 0.1, 0.2); // a truncated cone 3 long
  lattice.AddBeam(1, 2, 1, 0.2, 0.2); // a cylinder 4 long
  const LatticeMeasures flat = MeasureLattice(lattice);
  const double cone = Pi * 3.0 * (0.01 + 0.02 + 0.04) / 3.0;
  const double cylinder = Pi * 0.04 * 4.0;
  EXPECT_DOUBLE_EQ(flat.StrutVolume, cone + cylinder);
  EXPECT_EQ(flat.LengthCount, 2u);
  EXPECT_DOUBLE_EQ(flat.MinLength, 3.0);
  EXPECT_DOUBLE_EQ(flat.MaxLength, 4.0);
  EXPECT_DOUBLE_EQ(flat.MeanLength, 3.5);
  EXPECT_EQ(flat.Valences, (std::vector<std::uint64_t>{0, 2, 1}));
  // The nodes lie in a plane: no box volume, no density against it.
  EXPECT_EQ(flat.BoxVolume, 0.0);
  EXPECT_TRUE(std::isnan(flat.RelativeDensity));
  const LatticeMeasures solid = MeasureLattice(lattice, 2.0);
  EXPECT_TRUE(solid.AgainstSolid);
  // The density takes the solid (the round cones, overlap once) against the part's volume.
  EXPECT_DOUBLE_EQ(solid.RelativeDensity, solid.SolidVolume / 2.0);
  EXPECT_GT(solid.SolidVolume, cone + cylinder);

  const LatticeMeasures empty = MeasureLattice(LatticeNBModel());
  EXPECT_TRUE(std::isnan(empty.MeanLength));
  EXPECT_EQ(empty.StrutVolume, 0.0);
}

TEST(LatticeMeasures, ABccBlockHasTheDensityOfItsStruts) {
  // n^3 cells of 8 half diagonals (sqrt(3) / 2 long) of radius r in a box of n^3: the struts'
  // density is 4 sqrt(3) pi r^2 (the solid's is below it, the overlaps at the nodes counted once),
  // and the valences are 8 at every centre and every inner corner.
  BlockSettings settings;
  settings.Cells[0] = settings.Cells[1] = settings.Cells[2] = 4;
  settings.CornerRadius = settings.InnerRadius = 0.05;
  const auto block = GenerateBlock(UnitCell::BuiltIn("bcc"), settings);
  const LatticeMeasures measures = MeasureLattice(*block);
  EXPECT_NEAR(measures.StrutVolume / 64.0, 4.0 * std::sqrt(3.0) * Pi * 0.0025, 1e-12);
  EXPECT_LT(measures.RelativeDensity, 4.0 * std::sqrt(3.0) * Pi * 0.0025);
  EXPECT_NEAR(measures.RelativeDensity, measures.SolidVolume / 64.0, 1e-15);
  EXPECT_DOUBLE_EQ(measures.BoxVolume, 64.0);
  EXPECT_NEAR(measures.MinLength, std::sqrt(3.0) / 2.0, 1e-12);
  EXPECT_NEAR(measures.MaxLength, std::sqrt(3.0) / 2.0, 1e-12);
  ASSERT_EQ(measures.Valences.size(), 9u);
  // Corners of the block meet 1 cell, edge nodes 2, face nodes 4, the rest 8.
  EXPECT_EQ(measures.Valences[1], 8u);
  EXPECT_EQ(measures.Valences[2], 12u * 3u);
  EXPECT_EQ(measures.Valences[4], 6u * 9u);
  EXPECT_EQ(measures.Valences[8], 64u + 27u);
}
