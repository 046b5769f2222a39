// A model and the model read back from its stream answer every query alike: counts, sup ids,
// every id's vertex, positions, radii, extremes, box, parts, and every order (vertices, the edge
// list, each node's out-edges), on random lattices with and without SetMinRadius. Reading
// rebuilds every derived value through AddNode and AddBeam, so this catches any value that the
// building calls and the editing calls keep by different rules.
//
// The stream carries no node radius: a node without beams reads back at 0 whatever SetMinRadius
// raised it to, and that is the one answer allowed to differ.
#include "LatticeNBModel.h"
#include "LatticeStreamServices.h"
#include "ZURMathStream.h"

#include "../model/AddressSpaceCap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Vertex = LatticeNBModel::vertex_descriptor;

std::unique_ptr<LatticeNBModel> ReadBack(const LatticeNBModel& lattice) {
  ZURMathStream stream;
  EXPECT_EQ(S_OK, LatticeStreamServices::Stream(stream, lattice));
  LatticeNBModel* read = nullptr;
  EXPECT_EQ(S_OK, LatticeStreamServices::UnStream(stream, read));
  EXPECT_TRUE(stream.AtEnd());
  return std::unique_ptr<LatticeNBModel>(read);
}

// Node ids drawn below spread, repeats included, beams between distinct pairs of added ids (a
// node with itself included), radii in [0.1, 1].
void BuildRandomLattice(LatticeNBModel& lattice, std::mt19937& random, std::uint32_t spread) {
  std::uniform_int_distribution<std::uint32_t> pickId(0, spread);
  std::uniform_real_distribution<double> coordinate(-100, 100);
  std::uniform_real_distribution<double> radius(0.1, 1.0);
  const int nodes = std::uniform_int_distribution<int>(1, 300)(random);
  std::vector<std::uint32_t> ids;
  for (int i = 0; i < nodes; ++i) {
    // Every third node continues from the last id, so that runs form and break.
    const std::uint32_t id = i % 3 == 2 ? ids.back() + 1u : pickId(random);
    lattice.AddNode(coordinate(random), coordinate(random), coordinate(random), id);
    ids.push_back(id);
  }
  std::set<std::pair<std::uint32_t, std::uint32_t>> joined;
  std::uniform_int_distribution<std::size_t> pickNode(0, ids.size() - 1);
  const int beams = std::uniform_int_distribution<int>(0, 2 * nodes)(random);
  for (int i = 0; i < beams; ++i) {
    std::uint32_t a = ids[pickNode(random)];
    std::uint32_t b = ids[pickNode(random)];
    // A second beam between two nodes would be refused, after folding its radii into the
    // extremes: a difference the stream cannot carry, and not the one looked for here.
    if (!joined.insert({std::min(a, b), std::max(a, b)}).second) {
      continue;
    }
    ASSERT_TRUE(lattice.AddBeam(a, b, pickId(random), radius(random), radius(random)).second);
  }
}

void ExpectSameAnswers(const LatticeNBModel& e, const LatticeNBModel& a) {
  ASSERT_EQ(e.NumNodes(), a.NumNodes());
  ASSERT_EQ(e.NumBeams(), a.NumBeams());
  EXPECT_EQ(e.NodeSupId(), a.NodeSupId());
  EXPECT_EQ(e.BeamSupId(), a.BeamSupId());
  EXPECT_EQ(e.GetMinRadius(), a.GetMinRadius());
  EXPECT_EQ(e.GetMaxRadius(), a.GetMaxRadius());
  double eLo[3];
  double eHi[3];
  double aLo[3];
  double aHi[3];
  e.GetBoundingBox(eLo, eHi);
  a.GetBoundingBox(aLo, aHi);
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_EQ(eLo[axis], aLo[axis]) << "axis " << axis;
    EXPECT_EQ(eHi[axis], aHi[axis]) << "axis " << axis;
  }

  std::set<std::uint32_t> probes;
  for (Vertex v = 0; v < e.NumNodes(); ++v) {
    const auto& en = e[v];
    const auto& an = a[v];
    ASSERT_EQ(en.Id, an.Id) << "vertex " << v;
    EXPECT_EQ(en.X, an.X) << "vertex " << v;
    EXPECT_EQ(en.Y, an.Y) << "vertex " << v;
    EXPECT_EQ(en.Z, an.Z) << "vertex " << v;
    const bool hasBeams = e.GetOutEdges(v).first != e.GetOutEdges(v).second;
    EXPECT_EQ(hasBeams ? en.Radius : 0.0, an.Radius) << "vertex " << v;
    const std::vector<Vertex> eNext(e.GetAdjacentNodes(v).first, e.GetAdjacentNodes(v).second);
    const std::vector<Vertex> aNext(a.GetAdjacentNodes(v).first, a.GetAdjacentNodes(v).second);
    EXPECT_EQ(eNext, aNext) << "vertex " << v;
    // Each id, its neighbours (mostly never added) and the ids around the table's end.
    probes.insert({en.Id, en.Id - 1u, en.Id + 1u, en.Id * 2u, en.Id * 2u + 1u, en.Id * 2u + 2u});
  }
  for (const std::uint32_t id : probes) {
    ASSERT_EQ(e.GetNodeFromId(id), a.GetNodeFromId(id)) << "id " << id;
  }

  auto eBeam = e.GetBeams().first;
  auto aBeam = a.GetBeams().first;
  for (std::size_t i = 0; eBeam != e.GetBeams().second; ++eBeam, ++aBeam, ++i) {
    const auto& eb = e[*eBeam];
    const auto& ab = a[*aBeam];
    EXPECT_EQ(eb.Id, ab.Id) << "beam " << i;
    EXPECT_EQ(eb.StartId, ab.StartId) << "beam " << i;
    EXPECT_EQ(eb.EndId, ab.EndId) << "beam " << i;
    EXPECT_EQ(eb.StartRadius, ab.StartRadius) << "beam " << i;
    EXPECT_EQ(eb.EndRadius, ab.EndRadius) << "beam " << i;
    EXPECT_EQ(e.GetNodes(*eBeam), a.GetNodes(*aBeam)) << "beam " << i;
    EXPECT_EQ(e.GetBeamFromNodeIds(eb.EndId, eb.StartId).second,
              a.GetBeamFromNodeIds(ab.EndId, ab.StartId).second)
        << "beam " << i;
  }

  int* eParts = nullptr;
  int* eSizes = nullptr;
  int* aParts = nullptr;
  int* aSizes = nullptr;
  const int eCount = e.GetNbConnectedComponents(eParts, eSizes);
  const int aCount = a.GetNbConnectedComponents(aParts, aSizes);
  EXPECT_EQ(eCount, aCount);
  if (eCount == aCount) {
    EXPECT_EQ(std::vector<int>(eParts, eParts + e.NumNodes()),
              std::vector<int>(aParts, aParts + a.NumNodes()));
    EXPECT_EQ(std::vector<int>(eSizes, eSizes + eCount), std::vector<int>(aSizes, aSizes + aCount));
  }
  delete[] eParts;
  delete[] eSizes;
  delete[] aParts;
  delete[] aSizes;
}

enum class MinRadiusStep { None, BetweenTheRadii, AboveEveryRadius };

struct RoundTripCase {
  const char* Name;
  MinRadiusStep Step;
  std::uint32_t Spread;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) {
  *os << c.Name;
}

class LatticeStreamRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(LatticeStreamRoundTrip, ReadBackModelAnswersAlike) {
  const RoundTripCase& c = GetParam();
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    LatticeNBModel lattice;
    BuildRandomLattice(lattice, random, c.Spread);
    if (c.Step != MinRadiusStep::None && lattice.NumBeams() != 0) {
      // A minimum below the smallest radius is stored as it is while the read-back model
      // rebuilds the smallest radius written; a minimum at or above it is written into some
      // beam end.
      const double low = lattice.GetMinRadius();
      const double high = lattice.GetMaxRadius();
      lattice.SetMinRadius(c.Step == MinRadiusStep::AboveEveryRadius
                               ? high * 1.5
                               : std::uniform_real_distribution<double>(low, high)(random));
    }
    const std::unique_ptr<LatticeNBModel> read = ReadBack(lattice);
    ASSERT_NE(nullptr, read);
    ExpectSameAnswers(lattice, *read);
    if (testing::Test::HasFailure()) {
      return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Random, LatticeStreamRoundTrip,
    testing::Values(RoundTripCase{"DenseIds", MinRadiusStep::None, 400},
                    RoundTripCase{"DenseIdsMinRadiusBetween", MinRadiusStep::BetweenTheRadii, 400},
                    RoundTripCase{"DenseIdsMinRadiusAbove", MinRadiusStep::AboveEveryRadius, 400},
                    RoundTripCase{"AnyIds", MinRadiusStep::None, 0xFFFFFFFEu},
                    RoundTripCase{"AnyIdsMinRadiusAbove", MinRadiusStep::AboveEveryRadius,
                                  0xFFFFFFFEu}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.Name); });

// The 136 bytes of a file with three nodes of ids 0, 2 and 4000000000 load at once, within an
// address space capped at what the process maps plus 40 MB, and answer as the id table would.
TEST(LatticeStreamRead, ThreeNodesWithFarApartIdsLoadInLittleMemory) {
  ZURMathStream stream;
  stream.WriteUShort(4202, "");
  stream.WriteUShort(0, "");
  stream.WriteULong(3, "");
  stream.WriteULong(0, "");
  const std::uint32_t ids[3] = {0, 2, 4000000000u};
  for (const std::uint32_t id : ids) {
    stream.WriteULong(id, "");
    stream.WriteDouble(1, "");
    stream.WriteDouble(2, "");
    stream.WriteDouble(3, "");
  }
  ASSERT_EQ(136u, stream.ToBytes().size());

  LatticeNBModel* read = nullptr;
  {
    AddressSpaceCap cap(40u << 20);
    ASSERT_EQ(S_OK, LatticeStreamServices::UnStream(stream, read));
  }
  const std::unique_ptr<LatticeNBModel> lattice(read);
  EXPECT_EQ(3u, lattice->NumNodes());
  EXPECT_EQ(4000000000u, lattice->NodeSupId());
  EXPECT_EQ(2u, lattice->GetNodeFromId(4000000000u));
  EXPECT_EQ(1u, lattice->GetNodeFromId(2));
  // Ids never added below the table's end, 8000000002 entries long, lead to vertex 0.
  EXPECT_EQ(0u, lattice->GetNodeFromId(1));
  EXPECT_EQ(0u, lattice->GetNodeFromId(4294967295u));
  EXPECT_EQ(3, lattice->GetNbConnectedComponents());
}

} // namespace
