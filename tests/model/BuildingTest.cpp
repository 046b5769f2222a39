// Building a lattice: what AddNode and AddBeam store, the derived values they keep up to date
// (box, extreme radii, node radii, sup ids, id table), how beams are refused, and the records
// reached through operator[].
#include "AddressSpaceCap.h"
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <limits>
#include <map>
#include <new>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace lattice_test {
namespace {

// Hosts rely on these: the exact graph type (its selectors fix orders and uniqueness), dense
// size_t vertex descriptors, no copying of models, deletion through a base pointer.
static_assert(
    std::is_same_v<Model::Graph, boost::adjacency_list<boost::mapS, boost::vecS, boost::undirectedS,
                                                       Model::Node<double>, Model::Beam<double>,
                                                       boost::no_property, boost::listS>>);
static_assert(std::is_same_v<Vertex, std::size_t>);
static_assert(!std::is_copy_constructible_v<Model> && !std::is_copy_assignable_v<Model>);
static_assert(std::has_virtual_destructor_v<Model>);

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Records are compared field by field against aggregates written in the fields' declared order.
void ExpectNode(const Model::Node<double>& expected, const Model::Node<double>& actual) {
  EXPECT_TRUE(SameDouble(expected.X, actual.X));
  EXPECT_TRUE(SameDouble(expected.Y, actual.Y));
  EXPECT_TRUE(SameDouble(expected.Z, actual.Z));
  EXPECT_TRUE(SameDouble(expected.Radius, actual.Radius));
  EXPECT_EQ(expected.Id, actual.Id);
}

void ExpectBeam(const Model::Beam<double>& expected, const Model::Beam<double>& actual) {
  EXPECT_EQ(expected.StartId, actual.StartId);
  EXPECT_EQ(expected.EndId, actual.EndId);
  EXPECT_EQ(expected.Id, actual.Id);
  EXPECT_TRUE(SameDouble(expected.StartRadius, actual.StartRadius));
  EXPECT_TRUE(SameDouble(expected.EndRadius, actual.EndRadius));
}

// The stored box of node positions: GetBoundingBox grows it by GetMaxRadius(), so callers first
// bring the largest radius to exactly 0.
void ExpectRawBox(const Model& model, const double (&min)[3], const double (&max)[3]) {
  ASSERT_TRUE(SameDouble(0.0, model.GetMaxRadius()));
  double lo[3];
  double hi[3];
  model.GetBoundingBox(lo, hi);
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_TRUE(SameDouble(min[axis], lo[axis])) << "minimum, axis " << axis;
    EXPECT_TRUE(SameDouble(max[axis], hi[axis])) << "maximum, axis " << axis;
  }
}

TEST(AddNode, AppendsAVertexWithTheCallersRecord) {
  Model model;
  EXPECT_EQ(0u, model.AddNode(1, 2, 3, 7));
  EXPECT_EQ(1u, model.AddNode(-4.5, 5e300, -0.0, 2));
  EXPECT_EQ(2u, model.NumNodes());
  ExpectNode({1, 2, 3, 0.0, 7}, model[Vertex{0}]);
  ExpectNode({-4.5, 5e300, -0.0, 0.0, 2}, model[Vertex{1}]);
  EXPECT_EQ(7u, model.NodeSupId());
}

TEST(AddNode, NodeSupIdIsTheLargestIdEverAdded) {
  Model model;
  model.AddNode(0, 0, 0, 0);
  EXPECT_EQ(0u, model.NodeSupId());
  model.AddNode(0, 0, 0, 9);
  model.AddNode(0, 0, 0, 3);
  EXPECT_EQ(9u, model.NodeSupId());
}

// The id table, observed through GetNodeFromId: it grows to (id + 1) x 2 entries when an id at or
// beyond its end arrives; entries of ids never added read 0 (the first vertex), and an id at or
// beyond the end reads as the null vertex.
struct IdTableCase {
  const char* name;
  std::vector<std::uint32_t> ids;
  std::vector<std::pair<std::uint32_t, Vertex>> lookups;
};

// Test names show the case, not its bytes.
void PrintTo(const IdTableCase& c, std::ostream* os) {
  *os << c.name;
}

class IdTable : public ::testing::TestWithParam<IdTableCase> {};

TEST_P(IdTable, GrowsToTwiceTheIdPlusTwo) {
  const IdTableCase& c = GetParam();
  Model model;
  for (std::size_t i = 0; i < c.ids.size(); ++i) {
    EXPECT_EQ(i, model.AddNode(0, 0, 0, c.ids[i]));
  }
  EXPECT_EQ(c.ids.size(), model.NumNodes());
  for (const auto& [id, vertex] : c.lookups) {
    EXPECT_EQ(vertex, model.GetNodeFromId(id)) << "id " << id;
  }
}

INSTANTIATE_TEST_SUITE_P(
    AddNode, IdTable,
    ::testing::Values(
        IdTableCase{
            "NewModel", {}, {{0, kNullVertex}, {1, kNullVertex}, {4294967295u, kNullVertex}}},
        IdTableCase{"Id0", {0}, {{0, 0}, {1, 0}, {2, kNullVertex}}},
        IdTableCase{
            "Id5", {5}, {{5, 0}, {3, 0}, {11, 0}, {12, kNullVertex}, {4294967295u, kNullVertex}}},
        IdTableCase{"SmallerIdLeavesTable", {5, 7}, {{7, 1}, {11, 0}, {12, kNullVertex}}},
        IdTableCase{
            "LargerIdGrowsTable", {5, 7, 12}, {{12, 2}, {7, 1}, {25, 0}, {26, kNullVertex}}},
        IdTableCase{"Descending", {3, 1}, {{3, 0}, {1, 1}, {7, 0}, {8, kNullVertex}}},
        IdTableCase{"LastCallWins", {5, 2, 5}, {{5, 2}, {2, 1}, {11, 0}, {12, kNullVertex}}},
        IdTableCase{"Million", {1000000}, {{1000000, 0}, {2000001, 0}, {2000002, kNullVertex}}}),
    [](const ::testing::TestParamInfo<IdTableCase>& info) { return std::string(info.param.name); });

// Ids running on by one from the first node's are looked up without a stored table, which is
// written out when a node breaks the run. After every AddNode each lookup must answer as a plain
// account of the calls does: the latest vertex of each id added, 0 for the other ids below the
// table's end, the null vertex from the end on; and beams must join those latest vertices.
struct IdRunCase {
  const char* name;
  std::vector<std::uint32_t> ids;
};

void PrintTo(const IdRunCase& c, std::ostream* os) {
  *os << c.name;
}

class IdRun : public ::testing::TestWithParam<IdRunCase> {};

TEST_P(IdRun, LookupsMatchAnAccountOfTheCalls) {
  const IdRunCase& c = GetParam();
  Model model;
  std::map<std::uint32_t, Vertex> latest;
  std::uint64_t length = 0;
  for (std::size_t i = 0; i < c.ids.size(); ++i) {
    const std::uint32_t id = c.ids[i];
    ASSERT_EQ(i, model.AddNode(0, 0, 0, id));
    latest[id] = i;
    if (id >= length) {
      length = (std::uint64_t{id} + 1) * 2;
    }
    // Every id from 0 to just past the end where the table is short; otherwise the ids beside
    // each one added and beside the end.
    std::set<std::uint64_t> probes;
    for (std::uint64_t probe = 0; probe <= std::min<std::uint64_t>(length, 40); ++probe) {
      probes.insert(probe);
    }
    for (const auto& [added, vertex] : latest) {
      probes.insert({std::uint64_t{added} - (added > 0), std::uint64_t{added} + 1});
    }
    probes.insert({length - 1, length});
    for (const std::uint64_t probe : probes) {
      if (probe > 0xFFFFFFFFu) {
        continue;
      }
      const std::uint32_t probeId = static_cast<std::uint32_t>(probe);
      const auto found = latest.find(probeId);
      const Vertex expected =
          probe >= length ? kNullVertex : (found == latest.end() ? 0 : found->second);
      EXPECT_EQ(expected, model.GetNodeFromId(probeId))
          << "id " << probeId << " after " << i + 1 << " nodes";
    }
  }

  const std::uint32_t first = c.ids.front();
  const std::uint32_t last = c.ids.back();
  ::testing::internal::CaptureStdout();
  const auto joined = model.AddBeam(first, last, 1, 0.5, 0.5);
  EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
  ASSERT_TRUE(joined.second);
  EXPECT_EQ(std::make_pair(latest[first], latest[last]), model.GetNodes(joined.first));
  EXPECT_TRUE(SameDouble(0.5, model[latest[last]].Radius));
  // An id never added: the table's end where that is an id, else the lowest one not added.
  std::uint64_t unknown = length;
  if (unknown > 0xFFFFFFFFu) {
    unknown = 0;
    while (latest.count(static_cast<std::uint32_t>(unknown)) != 0) {
      ++unknown;
    }
  }
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(model.AddBeam(first, static_cast<std::uint32_t>(unknown), 2, 0.5, 0.5).second);
  EXPECT_EQ(kUnknownNodeLine, ::testing::internal::GetCapturedStdout());
}

INSTANTIATE_TEST_SUITE_P(
    AddNode, IdRun,
    ::testing::Values(IdRunCase{"FromZero", {0, 1, 2, 3, 4}}, IdRunCase{"FromFive", {5, 6, 7, 8}},
                      IdRunCase{"SingleNode", {7}}, IdRunCase{"RepeatBreaks", {0, 1, 2, 1, 3}},
                      IdRunCase{"RepeatOfTheFirstBreaks", {4, 4, 5}},
                      IdRunCase{"GapBreaks", {3, 4, 5, 9, 6}},
                      IdRunCase{"StepBackBreaks", {10, 11, 9, 12}},
                      IdRunCase{"BreakAtTheSecondNode", {6, 2, 3, 4}},
                      IdRunCase{"NewRunAfterABreakIsStored", {0, 1, 5, 6, 7, 8}},
                      IdRunCase{"UpToTheLargestId", {4294967293u, 4294967294u, 4294967295u}}),
    [](const ::testing::TestParamInfo<IdRunCase>& info) { return std::string(info.param.name); });

// The box of node positions after each AddNode. A coordinate that is not greater than the minimum
// replaces it, and one that the maximum is not greater than replaces that: so a NaN is taken into
// both ends of its axis, and the next number on that axis replaces it in both.
struct BoxCase {
  const char* name;
  std::vector<std::array<double, 3>> positions;
  double min[3];
  double max[3];
};

// Test names show the case, not its bytes.
void PrintTo(const BoxCase& c, std::ostream* os) {
  *os << c.name;
}

class NodeBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(NodeBox, WidensAxisByAxis) {
  const BoxCase& c = GetParam();
  Model model;
  for (const auto& p : c.positions) {
    model.AddNode(p[0], p[1], p[2], 1);
  }
  // A loop of radii 0 makes the largest radius 0, so the box reads unchanged.
  ASSERT_TRUE(model.AddBeam(1, 1, 1, 0.0, 0.0).second);
  ExpectRawBox(model, c.min, c.max);
}

INSTANTIATE_TEST_SUITE_P(
    AddNode, NodeBox,
    ::testing::Values(
        BoxCase{"OnePoint", {{1, -2, 3}}, {1, -2, 3}, {1, -2, 3}},
        BoxCase{"ThreePoints", {{0, 0, 0}, {10, 20, 30}, {-5, 25, 15}}, {-5, 0, 0}, {10, 25, 30}},
        BoxCase{"NaNFirst", {{kNaN, 1, 1}}, {kNaN, 1, 1}, {kNaN, 1, 1}},
        BoxCase{"NaNTakenOverNumbers",
                {{1, 1, 1}, {-1, 2, 2}, {kNaN, 3, 3}},
                {kNaN, 1, 1},
                {kNaN, 3, 3}},
        BoxCase{"NumberReplacesNaN", {{kNaN, 0, 0}, {5, 0, 0}}, {5, 0, 0}, {5, 0, 0}},
        BoxCase{"AfterNaNTheBoxRestarts",
                {{1, 0, 0}, {kNaN, 0, 0}, {3, 0, 0}, {2, 0, 0}},
                {2, 0, 0},
                {3, 0, 0}},
        BoxCase{"EachAxisOnItsOwn", {{0, kNaN, 0}, {0, 4, kNaN}}, {0, 4, kNaN}, {0, 4, kNaN}},
        // An infinity never passes the far sentinel: +inf is greater than the minimum's +DBL_MAX,
        // -inf smaller than the maximum's -DBL_MAX.
        BoxCase{"InfinityAlone", {{-kInf, kInf, 0}}, {-kInf, DBL_MAX, 0}, {-DBL_MAX, kInf, 0}},
        BoxCase{"Infinities", {{-kInf, 0, kInf}, {0, 0, 0}}, {-kInf, 0, 0}, {0, 0, kInf}},
        BoxCase{"SentinelValuedCoordinates",
                {{DBL_MAX, -DBL_MAX, 0}},
                {DBL_MAX, -DBL_MAX, 0},
                {DBL_MAX, -DBL_MAX, 0}}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

TEST(AddNode, RepeatedIdAddsAVertexAndTheIdLeadsToTheNewest) {
  Model model;
  EXPECT_EQ(0u, model.AddNode(0, 0, 0, 5));
  EXPECT_EQ(1u, model.AddNode(10, 20, 30, 5));
  EXPECT_EQ(2u, model.NumNodes());
  EXPECT_EQ(1u, model.GetNodeFromId(5));
  ExpectNode({0, 0, 0, 0.0, 5}, model[Vertex{0}]);
  ExpectNode({10, 20, 30, 0.0, 5}, model[Vertex{1}]);
  ASSERT_TRUE(model.AddBeam(5, 5, 1, 0.0, 0.0).second);
  ExpectRawBox(model, {0, 0, 0}, {10, 20, 30});
}

TEST(AddNode, RepeatedIdLeavesEarlierBeamsWhereTheyWere) {
  Model model;
  model.AddNode(0, 0, 0, 5); // vertex 0
  model.AddNode(1, 0, 0, 7); // vertex 1
  const auto first = model.AddBeam(5, 7, 1, 0.5, 0.5);
  ASSERT_TRUE(first.second);
  EXPECT_EQ(2u, model.AddNode(2, 0, 0, 5));

  const auto beams = Collect(model.GetBeams());
  ASSERT_EQ(1u, beams.size());
  EXPECT_EQ(std::make_pair(Vertex{0}, Vertex{1}), model.GetNodes(beams[0]));

  // Vertex 2 is not joined to vertex 1 yet, so this is a new beam, not a parallel one.
  const auto second = model.AddBeam(5, 7, 2, 0.25, 0.25);
  ASSERT_TRUE(second.second);
  EXPECT_EQ(std::make_pair(Vertex{2}, Vertex{1}), model.GetNodes(second.first));
  EXPECT_NE(first.first.get_property(), second.first.get_property());
  EXPECT_EQ(2u, model.NumBeams());
  EXPECT_TRUE(SameDouble(0.5, model[Vertex{0}].Radius));
  EXPECT_TRUE(SameDouble(0.25, model[Vertex{2}].Radius));
}

// Writing through operator[] changes that record alone: no derived value follows it.
TEST(ElementAccess, WritesChangeTheRecordOnly) {
  Model model;
  model.AddNode(1, 2, 3, 7);
  model.AddNode(0, 0, 0, 8);
  const auto beam = model.AddBeam(7, 8, 1, 0.0, 0.0);
  ASSERT_TRUE(beam.second);

  model[Vertex{0}].X = 100;
  model[Vertex{0}].Id = 99;
  model[beam.first].StartRadius = 50;
  model[beam.first].Id = 1000;

  const Model& view = model;
  EXPECT_EQ(&model[Vertex{0}], &view[Vertex{0}]);
  EXPECT_EQ(&model[beam.first], &view[beam.first]);
  ExpectNode({100, 2, 3, 0.0, 99}, view[Vertex{0}]);
  ExpectBeam({7, 8, 1000, 50, 0.0}, view[beam.first]);

  ExpectRawBox(model, {0, 0, 0}, {1, 2, 3});
  EXPECT_TRUE(SameDouble(0.0, model.GetMaxRadius()));
  EXPECT_TRUE(SameDouble(0.0, model[Vertex{0}].Radius));
  EXPECT_EQ(0u, model.GetNodeFromId(7));
  EXPECT_EQ(kNullVertex, model.GetNodeFromId(99));
  EXPECT_EQ(8u, model.NodeSupId());
  EXPECT_EQ(1u, model.BeamSupId());
}

// Beam records live in the edge list and never move, while the vertex sequence is reallocated.
TEST(ElementAccess, BeamRecordsStayPutWhileNodesAreAdded) {
  Model model;
  model.AddNode(0, 0, 0, 5);
  model.AddNode(1, 1, 1, 7);
  const auto added = model.AddBeam(5, 7, 1, 0.5, 2.0);
  ASSERT_TRUE(added.second);
  const Model::Beam<double>& record = model[added.first];
  ExpectBeam({5, 7, 1, 0.5, 2.0}, record);
  const Model::edge_iterator firstBeam = model.GetBeams().first;

  for (std::uint32_t id = 100; id < 5100; ++id) {
    model.AddNode(id, -1.0 * id, 0, id);
  }

  EXPECT_EQ(&record, &model[added.first]);
  EXPECT_EQ(&record, &model[*firstBeam]);
  ExpectBeam({5, 7, 1, 0.5, 2.0}, record);
  ExpectNode({0, 0, 0, 0.5, 5}, model[Vertex{0}]);
  ExpectNode({1, 1, 1, 2.0, 7}, model[Vertex{1}]);
  ExpectNode({5099, -5099, 0, 0.0, 5099}, model[Vertex{5001}]);
}

// Nodes 5 (vertex 0) and 7 (vertex 1), as most beam tests start.
class TwoNodes : public ::testing::Test {
protected:
  void SetUp() override {
    model.AddNode(0, 0, 0, 5);
    model.AddNode(10, 20, 30, 7);
  }
  Model model;
};

TEST_F(TwoNodes, AcceptedBeamHoldsTheCallsArguments) {
  ::testing::internal::CaptureStdout();
  const auto added = model.AddBeam(5, 7, 1, 0.5, 2.0);
  EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
  ASSERT_TRUE(added.second);
  EXPECT_EQ(std::make_pair(Vertex{0}, Vertex{1}), model.GetNodes(added.first));
  ExpectBeam({5, 7, 1, 0.5, 2.0}, model[added.first]);
  EXPECT_TRUE(SameDouble(0.5, model[Vertex{0}].Radius));
  EXPECT_TRUE(SameDouble(2.0, model[Vertex{1}].Radius));
  EXPECT_TRUE(SameDouble(0.5, model.GetMinRadius()));
  EXPECT_TRUE(SameDouble(2.0, model.GetMaxRadius()));
  EXPECT_EQ(1u, model.BeamSupId());
  EXPECT_EQ(1u, model.NumBeams());
}

// Each refused call writes exactly one line, whichever id is missing, and changes nothing but the
// extreme radii. An id below the id table's end that was never added (3) is refused too: the set
// of known ids decides, not the table.
TEST_F(TwoNodes, UnknownNodeIdIsRefusedWithOneLinePerCall) {
  const std::pair<std::uint32_t, std::uint32_t> calls[] = {{5, 9}, {9, 7}, {9, 9},          {3, 7},
                                                           {5, 3}, {3, 3}, {4294967295u, 5}};
  std::uint32_t beamId = 100;
  for (const auto& [startId, endId] : calls) {
    ::testing::internal::CaptureStdout();
    const auto refused = model.AddBeam(startId, endId, beamId++, 0.5, 4.0);
    EXPECT_EQ(kUnknownNodeLine, ::testing::internal::GetCapturedStdout())
        << startId << " -> " << endId;
    EXPECT_FALSE(refused.second);
    EXPECT_EQ(nullptr, refused.first.get_property());
  }
  EXPECT_EQ(0u, model.NumBeams());
  EXPECT_EQ(0u, model.BeamSupId());
  EXPECT_TRUE(SameDouble(0.0, model[Vertex{0}].Radius));
  EXPECT_TRUE(SameDouble(0.0, model[Vertex{1}].Radius));
  EXPECT_TRUE(SameDouble(0.5, model.GetMinRadius()));
  EXPECT_TRUE(SameDouble(4.0, model.GetMaxRadius()));
}

#if defined(__linux__)
// The line must reach file descriptor 1 during the call (newline and flush), not when someone
// else flushes standard output later. Reads what arrived before anything in the test flushes.
TEST_F(TwoNodes, RefusalLineIsFlushedAtOnce) {
  char path[] = "/tmp/lattice_flush_XXXXXX";
  const int file = mkstemp(path);
  ASSERT_NE(-1, file);
  unlink(path);
  std::fflush(stdout);
  const int saved = dup(1);
  ASSERT_NE(-1, saved);
  ASSERT_NE(-1, dup2(file, 1));
  model.AddBeam(5, 9, 1, 1.0, 1.0);
  std::string arrived(kUnknownNodeLine.size() + 16, '\0');
  const ssize_t length = pread(file, &arrived[0], arrived.size(), 0);
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  close(file);
  ASSERT_GE(length, 0);
  arrived.resize(static_cast<std::size_t>(length));
  EXPECT_EQ(kUnknownNodeLine, arrived);
}
#endif

TEST_F(TwoNodes, ParallelBeamIsRefusedSilentlyWithTheExistingBeam) {
  const auto first = model.AddBeam(5, 7, 1, 0.5, 2.0);
  ASSERT_TRUE(first.second);

  ::testing::internal::CaptureStdout();
  const auto reversed = model.AddBeam(7, 5, 2, 3.0, 4.0);
  const auto repeated = model.AddBeam(5, 7, 3, 0.1, 0.2);
  EXPECT_EQ("", ::testing::internal::GetCapturedStdout());

  EXPECT_FALSE(reversed.second);
  EXPECT_EQ(first.first.get_property(), reversed.first.get_property());
  EXPECT_EQ(std::make_pair(Vertex{1}, Vertex{0}), model.GetNodes(reversed.first));
  EXPECT_FALSE(repeated.second);
  EXPECT_EQ(first.first.get_property(), repeated.first.get_property());
  EXPECT_EQ(std::make_pair(Vertex{0}, Vertex{1}), model.GetNodes(repeated.first));

  ExpectBeam({5, 7, 1, 0.5, 2.0}, model[reversed.first]);
  EXPECT_EQ(1u, model.NumBeams());
  EXPECT_EQ(1u, model.BeamSupId());
  EXPECT_TRUE(SameDouble(0.5, model[Vertex{0}].Radius));
  EXPECT_TRUE(SameDouble(2.0, model[Vertex{1}].Radius));
  // The refused radii still count in the extremes.
  EXPECT_TRUE(SameDouble(0.1, model.GetMinRadius()));
  EXPECT_TRUE(SameDouble(4.0, model.GetMaxRadius()));
}

TEST_F(TwoNodes, LoopIsEnteredOnceAndASecondLoopIsParallel) {
  const auto loop = model.AddBeam(5, 5, 3, 1.0, 2.5);
  ASSERT_TRUE(loop.second);
  EXPECT_EQ(std::make_pair(Vertex{0}, Vertex{0}), model.GetNodes(loop.first));
  EXPECT_EQ(std::vector<Vertex>{0}, OutEdgeTargets(model, 0));
  EXPECT_TRUE(SameDouble(2.5, model[Vertex{0}].Radius));

  ::testing::internal::CaptureStdout();
  const auto again = model.AddBeam(5, 5, 4, 9.0, 9.0);
  EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
  EXPECT_FALSE(again.second);
  EXPECT_EQ(loop.first.get_property(), again.first.get_property());
  EXPECT_EQ(1u, model.NumBeams());
  EXPECT_EQ(3u, model.BeamSupId());
  EXPECT_TRUE(SameDouble(2.5, model[Vertex{0}].Radius));

  // The start radius is tested first, then the end radius, on the same node.
  ASSERT_TRUE(model.AddBeam(7, 7, 5, 3.0, 1.0).second);
  EXPECT_TRUE(SameDouble(3.0, model[Vertex{1}].Radius));
}

// A node's radius is the largest of 0, the start radii of the beams starting at it and the end
// radii of the beams ending at it; refused beams, negative and NaN radii never lower or set it.
TEST(AddBeam, NodeRadiusIsTheLargestRadiusAtItsOwnEnd) {
  Model model;
  for (std::uint32_t id = 1; id <= 5; ++id) {
    model.AddNode(id, 0, 0, id); // vertex id - 1
  }
  ASSERT_TRUE(model.AddBeam(1, 2, 1, 0.5, 2.0).second);
  ASSERT_TRUE(model.AddBeam(2, 3, 2, 1.0, 0.25).second);  // 1.0 < 2.0 at node 2
  ASSERT_TRUE(model.AddBeam(3, 1, 3, 0.1, 3.0).second);   // 0.1 < 0.25 at node 3
  ASSERT_TRUE(model.AddBeam(4, 1, 4, -1.0, -2.0).second); // negative: node 4 stays 0
  ASSERT_TRUE(model.AddBeam(5, 4, 5, kNaN, kNaN).second);
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(model.AddBeam(1, 9, 6, 50.0, 50.0).second);
  EXPECT_EQ(kUnknownNodeLine, ::testing::internal::GetCapturedStdout());
  EXPECT_FALSE(model.AddBeam(2, 1, 7, 60.0, 60.0).second);

  const double expected[5] = {3.0, 2.0, 0.25, 0.0, 0.0};
  for (Vertex v = 0; v < 5; ++v) {
    EXPECT_TRUE(SameDouble(expected[v], model[v].Radius)) << "vertex " << v;
  }
  ExpectBeam({5, 4, 5, kNaN, kNaN}, model[Collect(model.GetBeams()).back()]);
}

// The two end radii are folded into the extremes before anything is tested, start then end, with
// strict comparisons: a NaN is never taken, and of +0 and -0 the first one seen stays.
struct BeamCall {
  std::uint32_t startId;
  std::uint32_t endId;
  double startRadius;
  double endRadius;
};

struct FoldCase {
  const char* name;
  std::vector<BeamCall> calls;
  double minRadius;
  double maxRadius;
  int unknownIdLines;
};

// Test names show the case, not its bytes.
void PrintTo(const FoldCase& c, std::ostream* os) {
  *os << c.name;
}

class RadiusFold : public ::testing::TestWithParam<FoldCase> {};

TEST_P(RadiusFold, FoldsBothEndsBeforeTesting) {
  const FoldCase& c = GetParam();
  Model model;
  model.AddNode(0, 0, 0, 5);
  model.AddNode(1, 1, 1, 7);
  std::string expectedOutput;
  for (int i = 0; i < c.unknownIdLines; ++i) {
    expectedOutput += kUnknownNodeLine;
  }
  ::testing::internal::CaptureStdout();
  std::uint32_t beamId = 1;
  for (const BeamCall& call : c.calls) {
    model.AddBeam(call.startId, call.endId, beamId++, call.startRadius, call.endRadius);
  }
  EXPECT_EQ(expectedOutput, ::testing::internal::GetCapturedStdout());
  EXPECT_TRUE(SameDouble(c.minRadius, model.GetMinRadius()));
  EXPECT_TRUE(SameDouble(c.maxRadius, model.GetMaxRadius()));
}

INSTANTIATE_TEST_SUITE_P(
    AddBeam, RadiusFold,
    ::testing::Values(FoldCase{"Accepted", {{5, 7, 0.5, 2.0}}, 0.5, 2.0, 0},
                      FoldCase{"EndSmallerThanStart", {{5, 7, 3.0, 1.0}}, 1.0, 3.0, 0},
                      FoldCase{"RefusedUnknownEnd", {{5, 9, 0.5, 4.0}}, 0.5, 4.0, 1},
                      FoldCase{"RefusedUnknownStart", {{9, 7, 4.0, 0.5}}, 0.5, 4.0, 1},
                      FoldCase{"RefusedNeverAddedBelowTableEnd", {{3, 7, 0.5, 4.0}}, 0.5, 4.0, 1},
                      FoldCase{
                          "RefusedParallel", {{5, 7, 1.0, 1.0}, {7, 5, 0.25, 8.0}}, 0.25, 8.0, 0},
                      FoldCase{"Negative", {{5, 7, -1.0, -2.0}}, -2.0, -1.0, 0},
                      FoldCase{"Infinite", {{5, 7, kInf, -kInf}}, -kInf, kInf, 0},
                      FoldCase{"NaNStartIgnored", {{5, 7, kNaN, 1.0}}, 1.0, 1.0, 0},
                      FoldCase{"NaNEndIgnored", {{5, 7, 1.0, kNaN}}, 1.0, 1.0, 0},
                      FoldCase{"NaNOnlyKeepsSentinels", {{5, 7, kNaN, kNaN}}, DBL_MAX, -DBL_MAX, 0},
                      FoldCase{"PositiveZeroFirstStays", {{5, 7, 0.0, -0.0}}, 0.0, 0.0, 0},
                      FoldCase{"NegativeZeroFirstStays", {{5, 7, -0.0, 0.0}}, -0.0, -0.0, 0},
                      FoldCase{"LaterBeamsFoldIn",
                               {{5, 7, 1.0, 2.0}, {5, 5, 0.5, 1.5}, {7, 9, 3.0, 1.0}},
                               0.5,
                               3.0,
                               1}),
    [](const ::testing::TestParamInfo<FoldCase>& info) { return std::string(info.param.name); });

TEST(AddBeam, BeamSupIdComparesUnsignedAndCountsAcceptedBeamsOnly) {
  Model model;
  for (std::uint32_t id = 1; id <= 4; ++id) {
    model.AddNode(0, 0, 0, id);
  }
  ASSERT_TRUE(model.AddBeam(1, 2, 0x7FFFFFFFu, 1, 1).second);
  EXPECT_EQ(0x7FFFFFFFu, model.BeamSupId());
  ASSERT_TRUE(model.AddBeam(2, 3, 0x80000000u, 1, 1).second);
  EXPECT_EQ(0x80000000u, model.BeamSupId());

  // Refused calls do not count, however large their beam id.
  EXPECT_FALSE(model.AddBeam(2, 1, 4294967295u, 1, 1).second);
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(model.AddBeam(1, 9, 4294967295u, 1, 1).second);
  EXPECT_EQ(kUnknownNodeLine, ::testing::internal::GetCapturedStdout());
  EXPECT_EQ(0x80000000u, model.BeamSupId());

  // Beam ids need not be unique, and a smaller one leaves the sup id.
  ASSERT_TRUE(model.AddBeam(3, 4, 1, 1, 1).second);
  ASSERT_TRUE(model.AddBeam(4, 1, 1, 1, 1).second);
  EXPECT_EQ(0x80000000u, model.BeamSupId());
  ASSERT_TRUE(model.AddBeam(1, 3, 4294967295u, 1, 1).second);
  EXPECT_EQ(4294967295u, model.BeamSupId());
  EXPECT_EQ(5u, model.NumBeams());
}

// Ids cost memory per node, not per id: a few nodes with the largest ids take a few bytes each,
// under an address space capped at what the process maps now plus 64 MiB, where a table indexed
// by id would need gigabytes. The answers are those of a table of (id + 1) x 2 entries, computed
// in 64 bits: past 0x7FFFFFFF every 32-bit id lies below its end. The second id decides the
// layout the huge ids arrive in: 6 keeps the ids running on from 5, 7 breaks the run first.
struct HugeIdCase {
  const char* Name;
  std::vector<std::uint32_t> Ids;
  // An id that was never added and one beyond the table's end (0 for none: every 32-bit id is
  // below it).
  std::uint32_t NeverAdded;
  std::uint32_t BeyondEnd;
};

class HugeIds : public ::testing::TestWithParam<HugeIdCase> {};

TEST_P(HugeIds, CostMemoryPerNodeAndAnswerAsTheTableWould) {
  const HugeIdCase& c = GetParam();
  Model model;
  std::map<std::uint32_t, Vertex> lastVertex;
  {
    AddressSpaceCap cap(64u << 20);
    for (std::size_t i = 0; i < c.Ids.size(); ++i) {
      ASSERT_EQ(i, model.AddNode(static_cast<double>(i), 0, 0, c.Ids[i]));
      lastVertex[c.Ids[i]] = i;
    }
    for (std::size_t i = 1; i < c.Ids.size(); ++i) {
      ASSERT_TRUE(
          model.AddBeam(c.Ids[i - 1], c.Ids[i], static_cast<std::uint32_t>(i), 0.5, 0.5).second)
          << "beam " << i;
    }
  }
  for (const auto& [id, vertex] : lastVertex) {
    EXPECT_EQ(vertex, model.GetNodeFromId(id)) << "id " << id;
  }
  EXPECT_EQ(0u, model.GetNodeFromId(c.NeverAdded));
  if (c.BeyondEnd != 0) {
    EXPECT_EQ(kNullVertex, model.GetNodeFromId(c.BeyondEnd));
  }
  EXPECT_EQ(lastVertex.rbegin()->first, model.NodeSupId());
  // The beams join the last vertex of each id; each earlier vertex of a repeated id stays alone.
  EXPECT_EQ(static_cast<int>(1 + c.Ids.size() - lastVertex.size()),
            model.GetNbConnectedComponents());
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(model.AddBeam(c.Ids[0], c.NeverAdded, 99, 0.0, 0.0).second);
  EXPECT_EQ(kUnknownNodeLine, ::testing::internal::GetCapturedStdout());
}

INSTANTIATE_TEST_SUITE_P(
    AddNode, HugeIds,
    ::testing::Values(
        HugeIdCase{"AfterARun", {5, 6, 0x7FFFFFFFu, 0xFFFFFFFFu}, 11, 0},
        HugeIdCase{"AfterABrokenRun", {5, 7, 0x7FFFFFFFu, 0xFFFFFFFFu}, 6, 0},
        // Id 4294967295 has no successor, so the run cannot go on past it.
        HugeIdCase{"RunEndingAtTheLargestId", {4294967294u, 4294967295u, 3}, 4, 0},
        // The 136-byte stream of the tool's users: ids 0, 2 and 4000000000.
        HugeIdCase{"ThreeNodesFarApart", {0, 2, 4000000000u}, 3999999999u, 0},
        // A dense block that then meets a huge id, and nodes after it, repeats included.
        HugeIdCase{"DenseThenHuge", {3, 1, 2, 0, 3000000000u, 4, 1}, 1000, 0},
        // A small sparse model keeps a table that ends within 32 bits.
        HugeIdCase{"SmallSparse", {0, 1000, 70000}, 500, 140002}),
    [](const ::testing::TestParamInfo<HugeIdCase>& info) { return std::string(info.param.Name); });

// Ids in any order and with any gaps: every answer of GetNodeFromId matches a table of
// (largest id + 1) x 2 entries kept alongside, through the changes of layout that growing
// lattices with sparser and sparser ids go through.
TEST(AddNode, LookupMatchesAPlainTableWhateverTheIdsDensity) {
  std::mt19937 random(20261225);
  for (const std::uint32_t spread : {16u, 1u << 12, 1u << 22, 0xFFFFFFFFu}) {
    Model model;
    std::vector<std::uint32_t> table;
    std::vector<std::uint32_t> ids;
    std::uniform_int_distribution<std::uint32_t> pick(0, spread - 1);
    for (Vertex v = 0; v < 3000; ++v) {
      const std::uint32_t id = v % 7 == 0 ? static_cast<std::uint32_t>(v) : pick(random);
      ASSERT_EQ(v, model.AddNode(0, 0, 0, id));
      ids.push_back(id);
      if (spread <= (1u << 22)) {
        if (id >= table.size()) {
          table.resize((static_cast<std::size_t>(id) + 1) * 2, 0);
        }
        table[id] = v;
      }
    }
    if (spread <= (1u << 22)) {
      for (std::uint32_t id = 0; id < table.size(); id += id < 20000 ? 1 : 97) {
        ASSERT_EQ(table[id], model.GetNodeFromId(id)) << "spread " << spread << ", id " << id;
      }
      EXPECT_EQ(kNullVertex, model.GetNodeFromId(static_cast<std::uint32_t>(table.size())));
    } else {
      std::map<std::uint32_t, Vertex> last;
      for (Vertex v = 0; v < ids.size(); ++v) {
        last[ids[v]] = v;
      }
      for (const auto& [id, vertex] : last) {
        ASSERT_EQ(vertex, model.GetNodeFromId(id)) << "id " << id;
        if (last.count(id + 1) == 0) {
          ASSERT_EQ(0u, model.GetNodeFromId(id + 1)) << "id " << id + 1;
        }
      }
    }
  }
}

} // namespace
} // namespace lattice_test
