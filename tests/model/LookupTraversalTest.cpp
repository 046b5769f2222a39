// Lookup and traversal: ids to vertices, the beam between two ids, and the fixed orders of the
// node, beam, out-edge and adjacency ranges, including what they give for ids and vertices that
// name nothing.
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

namespace lattice_test {
namespace {

TEST(Lookup, NewModelHasNothingToFind) {
  const Model model;
  EXPECT_EQ(0u, model.NumNodes());
  EXPECT_EQ(0u, model.NumBeams());
  EXPECT_EQ(0u, model.NodeSupId());
  EXPECT_EQ(0u, model.BeamSupId());
  EXPECT_TRUE(Collect(model.GetNodes()).empty());
  EXPECT_TRUE(Collect(model.GetBeams()).empty());
  for (const std::uint32_t id : {0u, 1u, 4294967295u}) {
    EXPECT_EQ(kNullVertex, model.GetNodeFromId(id));
    EXPECT_TRUE(Collect(model.GetOutEdgesById(id)).empty());
    EXPECT_TRUE(Collect(model.GetAdjacentNodesById(id)).empty());
  }
  EXPECT_TRUE(Collect(model.GetOutEdges(0)).empty());
  EXPECT_TRUE(Collect(model.GetAdjacentNodes(0)).empty());
  const auto beam = model.GetBeamFromNodeIds(0, 0);
  EXPECT_FALSE(beam.second);
  EXPECT_EQ(nullptr, beam.first.get_property());
}

// Node ids differ from vertex indices, and beams are added in an order that is neither the
// order of their ends' indices nor of their ids' values:
//   ids 40, 10, 30, 20, 50 are vertices 0, 1, 2, 3, 4 (vertex 4 has no beam);
//   beams 100: 30->10 (2->1), 101: 40->20 (0->3), 102: 40->10 (0->1), 103: 20->30 (3->2),
//         104: 40->30 (0->2), 105: 10->10 (loop at 1).
class Traversal : public ::testing::Test {
protected:
  void SetUp() override {
    for (const std::uint32_t id : {40u, 10u, 30u, 20u, 50u}) {
      model.AddNode(id, 0, 0, id);
    }
    const std::uint32_t beams[][3] = {{30, 10, 100}, {40, 20, 101}, {40, 10, 102},
                                      {20, 30, 103}, {40, 30, 104}, {10, 10, 105}};
    for (const auto& b : beams) {
      ASSERT_TRUE(model.AddBeam(b[0], b[1], b[2], 0.5, 0.5).second);
    }
  }

  // Every observable piece of the graph's structure, to compare before and after a call.
  std::vector<std::tuple<Vertex, Vertex, const void*>> Structure() const {
    std::vector<std::tuple<Vertex, Vertex, const void*>> all;
    for (const Edge& e : Collect(model.GetBeams())) {
      all.emplace_back(e.m_source, e.m_target, e.get_property());
    }
    for (const Vertex v : Collect(model.GetNodes())) {
      for (const Edge& e : Collect(model.GetOutEdges(v))) {
        all.emplace_back(e.m_source, e.m_target, e.get_property());
      }
    }
    all.emplace_back(model.NumBeams(), model.BeamSupId(), nullptr);
    return all;
  }

  Model model;
};

TEST_F(Traversal, NodesAreVertexIndicesInOrder) {
  EXPECT_EQ((std::vector<Vertex>{0, 1, 2, 3, 4}), Collect(model.GetNodes()));
  EXPECT_EQ(5u, model.NumNodes());
  model.AddNode(0, 0, 0, 40);
  EXPECT_EQ((std::vector<Vertex>{0, 1, 2, 3, 4, 5}), Collect(model.GetNodes()));
  EXPECT_EQ(6u, model.NumNodes());
  EXPECT_EQ(50u, model.NodeSupId());
}

TEST_F(Traversal, BeamsComeInOrderOfAcceptanceFromStartToEnd) {
  const std::vector<std::tuple<Vertex, Vertex, std::uint32_t>> expected = {
      {2, 1, 100}, {0, 3, 101}, {0, 1, 102}, {3, 2, 103}, {0, 2, 104}, {1, 1, 105}};
  std::vector<std::tuple<Vertex, Vertex, std::uint32_t>> actual;
  for (const Edge& e : Collect(model.GetBeams())) {
    const auto [source, target] = model.GetNodes(e);
    EXPECT_EQ(model.GetNodeFromId(model[e].StartId), source);
    EXPECT_EQ(model.GetNodeFromId(model[e].EndId), target);
    actual.emplace_back(source, target, model[e].Id);
  }
  EXPECT_EQ(expected, actual);
  EXPECT_EQ(6u, model.NumBeams());
  EXPECT_EQ(105u, model.BeamSupId());
}

// At each node the beams come by ascending index of the other end, each once (the loop too),
// seen from that node: source is the node itself. The vertex and id forms agree, and every
// out-edge reaches the same record as the edge list.
TEST_F(Traversal, OutEdgesAndNeighboursAscendByTheOtherEnd) {
  const std::uint32_t idOfVertex[] = {40, 10, 30, 20, 50};
  const std::vector<Vertex> expected[] = {{1, 2, 3}, {0, 1, 2}, {0, 1, 3}, {0, 2}, {}};
  for (Vertex v = 0; v < 5; ++v) {
    SCOPED_TRACE(v);
    EXPECT_EQ(expected[v], OutEdgeTargets(model, v));
    EXPECT_EQ(expected[v], Collect(model.GetAdjacentNodes(v)));
    EXPECT_EQ(expected[v], Collect(model.GetAdjacentNodesById(idOfVertex[v])));
    const auto outEdges = Collect(model.GetOutEdges(v));
    const auto byId = Collect(model.GetOutEdgesById(idOfVertex[v]));
    ASSERT_EQ(outEdges.size(), byId.size());
    for (std::size_t i = 0; i < outEdges.size(); ++i) {
      const Edge& e = outEdges[i];
      EXPECT_EQ(std::make_pair(v, expected[v][i]), model.GetNodes(e));
      EXPECT_EQ(e.get_property(), byId[i].get_property());
      EXPECT_EQ(e.m_source, byId[i].m_source);
      const auto listed = model.GetBeamFromNodeIds(idOfVertex[v], idOfVertex[expected[v][i]]);
      EXPECT_EQ(listed.first.get_property(), e.get_property());
    }
  }
}

TEST_F(Traversal, BeamFromNodeIdsFollowsTheQuestionsOrder) {
  for (const Edge& listed : Collect(model.GetBeams())) {
    const Model::Beam<double>& record = model[listed];
    SCOPED_TRACE(record.Id);
    const auto forward = model.GetBeamFromNodeIds(record.StartId, record.EndId);
    const auto backward = model.GetBeamFromNodeIds(record.EndId, record.StartId);
    ASSERT_TRUE(forward.second);
    ASSERT_TRUE(backward.second);
    EXPECT_EQ(&record, &model[forward.first]);
    EXPECT_EQ(&record, &model[backward.first]);
    EXPECT_EQ(model.GetNodes(listed), model.GetNodes(forward.first));
    EXPECT_EQ(std::make_pair(listed.m_target, listed.m_source), model.GetNodes(backward.first));
  }
  // The record keeps the ends as added whichever way it is asked for.
  const auto asked = model.GetBeamFromNodeIds(20, 40);
  ASSERT_TRUE(asked.second);
  EXPECT_EQ(std::make_pair(Vertex{3}, Vertex{0}), model.GetNodes(asked.first));
  EXPECT_EQ(40u, model[asked.first].StartId);
  EXPECT_EQ(20u, model[asked.first].EndId);
}

TEST_F(Traversal, BeamFromNodeIdsNotFound) {
  struct Case {
    std::uint32_t idA;
    std::uint32_t idB;
    Vertex source;
    Vertex target;
  };
  // Not joined; a loop that was never added; idB beyond the id table (82 entries, from id 40).
  const Case cases[] = {{10, 20, 1, 3}, {40, 40, 0, 0}, {50, 40, 4, 0}, {40, 82, 0, kNullVertex}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.idA << ", " << c.idB);
    const auto found = model.GetBeamFromNodeIds(c.idA, c.idB);
    EXPECT_FALSE(found.second);
    EXPECT_EQ(nullptr, found.first.get_property());
    EXPECT_EQ(std::make_pair(c.source, c.target), model.GetNodes(found.first));
  }
  // idA beyond the id table names no vertex: nothing found (the source then means nothing).
  for (const std::uint32_t idA : {82u, 4294967295u}) {
    const auto found = model.GetBeamFromNodeIds(idA, 40);
    EXPECT_FALSE(found.second);
    EXPECT_EQ(nullptr, found.first.get_property());
  }
}

// The id lookup reads the table alone: an id below its end that was never added gives vertex 0,
// and every id-based operation follows.
TEST_F(Traversal, NeverAddedIdBelowTheTableEndActsAsVertexZero) {
  EXPECT_EQ(0u, model.GetNodeFromId(3));
  EXPECT_EQ(0u, model.GetNodeFromId(81));
  EXPECT_EQ((std::vector<Vertex>{1, 2, 3}), Collect(model.GetAdjacentNodesById(3)));
  EXPECT_EQ(Collect(model.GetOutEdges(0)).size(), Collect(model.GetOutEdgesById(81)).size());
  const auto found = model.GetBeamFromNodeIds(3, 20);
  ASSERT_TRUE(found.second);
  EXPECT_EQ(101u, model[found.first].Id);
}

TEST_F(Traversal, IdsAndVerticesNamingNothingGiveEmptyRanges) {
  for (const Vertex v : {Vertex{5}, Vertex{1000}, kNullVertex}) {
    EXPECT_TRUE(Collect(model.GetOutEdges(v)).empty()) << v;
    EXPECT_TRUE(Collect(model.GetAdjacentNodes(v)).empty()) << v;
  }
  for (const std::uint32_t id : {82u, 83u, 4294967295u}) {
    EXPECT_EQ(kNullVertex, model.GetNodeFromId(id)) << id;
    EXPECT_TRUE(Collect(model.GetOutEdgesById(id)).empty()) << id;
    EXPECT_TRUE(Collect(model.GetAdjacentNodesById(id)).empty()) << id;
  }
}

TEST_F(Traversal, RefusedBeamsChangeNothing) {
  const auto before = Structure();
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(model.AddBeam(40, 60, 900, 1, 1).second);
  EXPECT_FALSE(model.AddBeam(3, 40, 901, 1, 1).second);
  EXPECT_EQ(kUnknownNodeLine + kUnknownNodeLine, ::testing::internal::GetCapturedStdout());
  EXPECT_FALSE(model.AddBeam(10, 30, 902, 1, 1).second);
  EXPECT_FALSE(model.AddBeam(30, 10, 903, 1, 1).second);
  EXPECT_FALSE(model.AddBeam(10, 10, 904, 1, 1).second);
  EXPECT_EQ(before, Structure());
}

// The ranges are views of the live graph, not copies: an edge range taken earlier walks beams
// accepted since, and its iterators stay valid.
TEST_F(Traversal, BeamRangeIsAViewOfTheLiveEdgeList) {
  const auto range = model.GetBeams();
  ASSERT_TRUE(model.AddBeam(50, 10, 106, 0.5, 0.5).second);
  const auto walked = Collect(range);
  ASSERT_EQ(7u, walked.size());
  EXPECT_EQ(106u, model[walked.back()].Id);
}

// Over many random lattices (repeated ids, loops, parallel and refused beams), the graph holds
// exactly one beam per distinct pair of vertices joined by a call, the first call's, in order of
// first joining; and each vertex's ranges list its distinct neighbours in ascending order.
TEST(TraversalRandom, MatchesAnIndependentAccountOfTheCalls) {
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE(seed);
    Model model;
    ::testing::internal::CaptureStdout();
    const ReplayedLattice replay = BuildRandomLattice(seed, model);
    const std::string output = ::testing::internal::GetCapturedStdout();
    std::string expectedOutput;
    for (std::size_t i = 0; i < replay.unknownIdCalls; ++i) {
      expectedOutput += kUnknownNodeLine;
    }
    EXPECT_EQ(expectedOutput, output);
    ASSERT_EQ(replay.numNodes, model.NumNodes());

    std::vector<std::pair<Vertex, Vertex>> firstJoins;
    std::set<std::pair<Vertex, Vertex>> joinedPairs;
    std::vector<std::set<Vertex>> neighbours(replay.numNodes);
    for (const auto& [u, v] : replay.joins) {
      if (joinedPairs.insert(std::minmax(u, v)).second) {
        firstJoins.emplace_back(u, v);
      }
      neighbours[u].insert(v);
      neighbours[v].insert(u);
    }

    std::vector<std::pair<Vertex, Vertex>> beams;
    for (const Edge& e : Collect(model.GetBeams())) {
      beams.push_back(model.GetNodes(e));
    }
    EXPECT_EQ(firstJoins, beams);
    EXPECT_EQ(firstJoins.size(), model.NumBeams());

    for (Vertex v = 0; v < replay.numNodes; ++v) {
      const std::vector<Vertex> expected(neighbours[v].begin(), neighbours[v].end());
      EXPECT_EQ(expected, OutEdgeTargets(model, v)) << "vertex " << v;
      EXPECT_EQ(expected, Collect(model.GetAdjacentNodes(v))) << "vertex " << v;
      for (const Edge& e : Collect(model.GetOutEdges(v))) {
        EXPECT_EQ(v, e.m_source);
      }
    }
  }
}

} // namespace
} // namespace lattice_test
