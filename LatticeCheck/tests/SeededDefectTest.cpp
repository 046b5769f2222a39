// A joined block of cubic cells with defects of every rule planted in it, each beside a
// near-miss just inside the rule's limit: every planted defect is found under its own rule, the
// near-misses are (all but at most 5 %) left alone, and the untouched block raises no flag.
#include "LatticeChecker.h"

#include "BlockGeneration.h"
#include "Interrupter.h"
#include "LatticeNBModel.h"
#include "UnitCell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace LatticeCheck;

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Cell = 2.0;
constexpr double Radius = 0.3;
constexpr std::uint32_t CellsXY = 40;
constexpr std::uint32_t CellsZ = 5;
constexpr int PerRule = 50;

PrinterProfile SeededProfile() {
  PrinterProfile profile;
  profile.Name = "seeded";
  profile.MinStrutDiameter = 0.4;
  profile.MinStrutAngleDegrees = 30.0;
  profile.MaxUnsupportedSpan = 2.5;
  profile.MinBeamLength = 0.5;
  profile.MaxNodeRatio = 2.0;
  profile.Compensation = {{0.0, 0.0}};
  return profile;
}

// A planted item: a node or a beam (by id), the rules it must be flagged with (empty for a
// near-miss), and the rules it may also carry for what it is.
struct Plant {
  bool IsBeam = false;
  std::uint32_t Id = 0;
  CheckRule Rule = CheckRule::ThinStrut;
  bool Defect = true;
  std::uint8_t Allowed = 0;
};

// The block under construction, and the items planted in it.
class SeededBlock {
public:
  SeededBlock() {
    LatticeDesign::BlockSettings settings;
    settings.Cells[0] = settings.Cells[1] = CellsXY;
    settings.Cells[2] = CellsZ;
    settings.CellSize[0] = settings.CellSize[1] = settings.CellSize[2] = Cell;
    settings.CornerRadius = settings.InnerRadius = Radius;
    Source = LatticeDesign::GenerateBlock(LatticeDesign::UnitCell::BuiltIn("cubic"), settings);
    for (auto [v, vEnd] = Source->GetNodes(); v != vEnd; ++v) {
      const auto& node = (*Source)[*v];
      Grid[Key(node.X, node.Y, node.Z)] = node.Id;
      Candidates.push_back(node.Id);
    }
    std::mt19937 shuffle(20261226);
    std::shuffle(Candidates.begin(), Candidates.end(), shuffle);
  }

  static long Key(double x, double y, double z) {
    const long i = std::lround(x / Cell);
    const long j = std::lround(y / Cell);
    const long k = std::lround(z / Cell);
    return i + 1000 * (j + 1000 * k);
  }

  // The grid node (i, j, k) of the block's cell corners.
  std::uint32_t At(long i, long j, long k) const { return Grid.at(i + 1000 * (j + 1000 * k)); }

  // The next node, in shuffled order, with cell index k in [kLow, kHigh] and i, j below the
  // block's far side, neither it nor its +x neighbour reserved; both are then reserved, so that
  // no two planted items share a node (a thinned beam end would change a blob's ratio).
  std::array<long, 3> TakeAnchor(long kLow, long kHigh) {
    while (Next < Candidates.size()) {
      const std::uint32_t id = Candidates[Next++];
      const auto& node = (*Source)[Source->GetNodeFromId(id)];
      const long i = std::lround(node.X / Cell);
      const long j = std::lround(node.Y / Cell);
      const long k = std::lround(node.Z / Cell);
      if (k < kLow || k > kHigh || i >= static_cast<long>(CellsXY) ||
          j >= static_cast<long>(CellsXY) || Reserved.count(id) != 0 ||
          Reserved.count(At(i + 1, j, k)) != 0) {
        continue;
      }
      Reserved.insert(id);
      Reserved.insert(At(i + 1, j, k));
      return {i, j, k};
    }
    throw std::runtime_error("the block has no anchor left");
  }

  std::unique_ptr<LatticeNBModel> Source;
  std::map<long, std::uint32_t> Grid;
  std::vector<std::uint32_t> Candidates;
  std::size_t Next = 0;
  std::set<std::uint32_t> Reserved;
};

} // namespace

TEST(SeededDefects, EveryPlantedDefectIsFoundUnderItsRuleAndNearMissesPass) {
  SeededBlock block;
  std::vector<Plant> plants;

  // Deleted supports: the vertical beam below a node goes, the node is left with nothing below.
  std::set<std::uint32_t> deleted;
  for (int n = 0; n < PerRule; ++n) {
    const auto [i, j, k] = block.TakeAnchor(1, CellsZ);
    const auto beam = block.Source->GetBeamFromNodeIds(block.At(i, j, k), block.At(i, j, k - 1));
    ASSERT_TRUE(beam.second);
    deleted.insert((*block.Source)[beam.first].Id);
    plants.push_back({false, block.At(i, j, k), CheckRule::Unsupported, true, 0});
  }
  // The block copied without those beams.
  auto lattice = std::make_unique<LatticeNBModel>();
  for (auto [v, vEnd] = block.Source->GetNodes(); v != vEnd; ++v) {
    const auto& node = (*block.Source)[*v];
    lattice->AddNode(node.X, node.Y, node.Z, node.Id);
  }
  for (auto [e, eEnd] = block.Source->GetBeams(); e != eEnd; ++e) {
    const auto& beam = (*block.Source)[*e];
    if (deleted.count(beam.Id) == 0) {
      lattice->AddBeam(beam.StartId, beam.EndId, beam.Id, beam.StartRadius, beam.EndRadius);
    }
  }
  std::uint32_t nextNode = lattice->NodeSupId() + 1;
  std::uint32_t nextBeam = lattice->BeamSupId() + 1;
  const auto position = [&](std::uint32_t id) {
    const auto& node = (*lattice)[lattice->GetNodeFromId(id)];
    return std::array<double, 3>{node.X, node.Y, node.Z};
  };
  // A new node at offset from the anchor's node, joined to it; returns the new node's id and
  // the beam's.
  const auto stub = [&](std::uint32_t anchor, const std::array<double, 3>& offset) {
    const auto at = position(anchor);
    const std::uint32_t node = nextNode++;
    const std::uint32_t beam = nextBeam++;
    lattice->AddNode(at[0] + offset[0], at[1] + offset[1], at[2] + offset[2], node);
    EXPECT_TRUE(lattice->AddBeam(anchor, node, beam, Radius, Radius).second);
    return std::pair<std::uint32_t, std::uint32_t>{node, beam};
  };
  // An offset of that length at that angle above the plate, across the cell's diagonal.
  const auto tilted = [](double length, double degrees) {
    const double r = degrees * Pi / 180.0;
    const double flat = length * std::cos(r) / std::sqrt(2.0);
    return std::array<double, 3>{flat, flat, length * std::sin(r)};
  };

  for (int n = 0; n < PerRule; ++n) {
    // Thin struts: one end (either) of the +x beam at 0.38 mm; the near-miss at 0.402 mm.
    for (const bool defect : {true, false}) {
      const auto [i, j, k] = block.TakeAnchor(0, CellsZ);
      auto& beam =
          (*lattice)[lattice->GetBeamFromNodeIds(block.At(i, j, k), block.At(i + 1, j, k)).first];
      (n % 2 == 0 ? beam.StartRadius : beam.EndRadius) = defect ? 0.19 : 0.201;
      plants.push_back({true, beam.Id, CheckRule::ThinStrut, defect, 0});
    }
    // Overhangs: 3 mm at 25 deg; near-misses 3 mm at 30.5 deg and 2.45 mm at 25 deg.
    {
      const auto [i, j, k] = block.TakeAnchor(0, CellsZ);
      plants.push_back(
          {true, stub(block.At(i, j, k), tilted(3.0, 25.0)).second, CheckRule::Overhang, true, 0});
    }
    for (const auto& [length, degrees] : {std::pair{3.0, 30.5}, std::pair{2.45, 25.0}}) {
      const auto [i, j, k] = block.TakeAnchor(0, CellsZ);
      plants.push_back({true, stub(block.At(i, j, k), tilted(length, degrees)).second,
                        CheckRule::Overhang, false, 0});
    }
    // Unsupported nodes: a node 0.02 mm below its only neighbour; the near-miss 0.02 mm above.
    for (const bool defect : {true, false}) {
      const auto [i, j, k] = block.TakeAnchor(1, CellsZ);
      const double rise = defect ? -0.02 : 0.02;
      plants.push_back({false, stub(block.At(i, j, k), {0.7, 0.7, rise}).first,
                        CheckRule::Unsupported, defect, 0});
    }
    // Short beams: 0.45 mm at about 47 deg; the near-miss 0.505 mm.
    for (const bool defect : {true, false}) {
      const auto [i, j, k] = block.TakeAnchor(0, CellsZ);
      plants.push_back({true, stub(block.At(i, j, k), tilted(defect ? 0.45 : 0.505, 46.7)).second,
                        CheckRule::ShortBeam, defect, 0});
    }
    // Floating parts: a vertical strut in the middle of a cell, joined to nothing; the
    // near-miss is joined to the cell's lowest corner by one beam. The floating strut's lower
    // node has nothing below it either.
    for (const bool defect : {true, false}) {
      const auto [i, j, k] = block.TakeAnchor(0, CellsZ - 1);
      const auto corner = position(block.At(i, j, k));
      const std::uint32_t low = nextNode++;
      const std::uint32_t high = nextNode++;
      const std::uint32_t beam = nextBeam++;
      lattice->AddNode(corner[0] + 1.0, corner[1] + 1.0, corner[2] + 0.5, low);
      lattice->AddNode(corner[0] + 1.0, corner[1] + 1.0, corner[2] + 1.5, high);
      lattice->AddBeam(low, high, beam, Radius, Radius);
      if (!defect) {
        lattice->AddBeam(low, block.At(i, j, k), nextBeam++, Radius, Radius);
      }
      const std::uint8_t alsoLow = defect ? FlagOf(CheckRule::Unsupported) : 0;
      plants.push_back({false, low, CheckRule::Floating, defect, alsoLow});
      plants.push_back({false, high, CheckRule::Floating, defect, 0});
      plants.push_back({true, beam, CheckRule::Floating, defect, 0});
    }
    // Blob nodes: a node sphere of 0.602 mm on 0.3 mm struts (ratio 2.007); near-miss 0.598.
    for (const bool defect : {true, false}) {
      const auto [i, j, k] = block.TakeAnchor(0, CellsZ);
      (*lattice)[lattice->GetNodeFromId(block.At(i, j, k))].Radius = defect ? 0.602 : 0.598;
      plants.push_back({false, block.At(i, j, k), CheckRule::Blob, defect, 0});
    }
  }

  LatticeProgress::Interrupter progress;
  const CheckResult result = CheckLattice(*lattice, SeededProfile(), {}, progress);

  // The flags by id.
  std::map<std::uint32_t, std::uint8_t> beamFlags;
  std::map<std::uint32_t, std::uint8_t> nodeFlags;
  std::size_t index = 0;
  for (auto [e, eEnd] = lattice->GetBeams(); e != eEnd; ++e, ++index) {
    beamFlags[(*lattice)[*e].Id] = result.BeamFlags[index];
  }
  for (std::size_t v = 0; v < result.NodeFlags.size(); ++v) {
    nodeFlags[(*lattice)[v].Id] = result.NodeFlags[v];
  }

  std::map<CheckRule, int> planted;
  std::map<CheckRule, int> found;
  std::map<CheckRule, int> nearMisses;
  std::map<CheckRule, int> falseFlags;
  std::set<std::uint32_t> plantedBeams;
  std::set<std::uint32_t> plantedNodes;
  for (const Plant& plant : plants) {
    const std::uint8_t flags = plant.IsBeam ? beamFlags.at(plant.Id) : nodeFlags.at(plant.Id);
    (plant.IsBeam ? plantedBeams : plantedNodes).insert(plant.Id);
    const std::string what = std::string(plant.IsBeam ? "beam " : "node ") +
                             std::to_string(plant.Id) + " (" + RuleName(plant.Rule) + ")";
    if (plant.Defect) {
      ++planted[plant.Rule];
      found[plant.Rule] += (flags & FlagOf(plant.Rule)) != 0 ? 1 : 0;
      // No rule but its own, and what the item is besides, names it.
      EXPECT_EQ(flags & ~(FlagOf(plant.Rule) | plant.Allowed), 0) << what;
    } else {
      ++nearMisses[plant.Rule];
      falseFlags[plant.Rule] += flags != 0 ? 1 : 0;
    }
  }
  for (int r = 0; r < RuleCount; ++r) {
    const CheckRule rule = static_cast<CheckRule>(r);
    SCOPED_TRACE(RuleName(rule));
    EXPECT_GE(planted[rule], PerRule);
    EXPECT_GE(nearMisses[rule], PerRule);
    EXPECT_EQ(found[rule], planted[rule]) << "recall below 100 %";
    EXPECT_LE(falseFlags[rule] * 20, nearMisses[rule]) << "over 5 % of near-misses flagged";
  }
  // The floating parts are counted as parts, one per planted strut.
  EXPECT_EQ(result.Counts[static_cast<int>(CheckRule::Floating)],
            static_cast<std::uint64_t>(PerRule));

  // Nothing else in the block is flagged.
  for (const auto& [id, flags] : beamFlags) {
    if (plantedBeams.count(id) == 0) {
      EXPECT_EQ(flags, 0) << "untouched beam " << id;
    }
  }
  for (const auto& [id, flags] : nodeFlags) {
    if (plantedNodes.count(id) == 0) {
      EXPECT_EQ(flags, 0) << "untouched node " << id;
    }
  }
}
