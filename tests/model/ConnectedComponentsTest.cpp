// Connected components: the count, the component of each vertex numbered by lowest vertex index,
// the size of each component, and who owns the two arrays.
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <numeric>
#include <ostream>
#include <string>
#include <vector>

namespace lattice_test {
namespace {

struct Components {
  int count = 0;
  std::vector<int> component;
  std::vector<int> size;
};

// Calls both overloads and takes the arrays over as the caller must: the pointers come in
// holding stack addresses, which the call must overwrite and not release.
Components Compute(const Model& model) {
  int notOwnedA[1] = {-1};
  int notOwnedB[1] = {-1};
  int* component = notOwnedA;
  int* size = notOwnedB;
  Components result;
  result.count = model.GetNbConnectedComponents(component, size);
  EXPECT_NE(notOwnedA, component);
  EXPECT_NE(notOwnedB, size);
  EXPECT_NE(nullptr, component);
  EXPECT_NE(nullptr, size);
  result.component.assign(component, component + model.NumNodes());
  result.size.assign(size, size + (result.count > 0 ? result.count : 0));
  delete[] component;
  delete[] size;
  EXPECT_EQ(result.count, model.GetNbConnectedComponents());
  return result;
}

struct ComponentCase {
  const char* name;
  std::vector<std::uint32_t> nodeIds; // one AddNode call each, vertices in this order
  std::vector<std::pair<std::uint32_t, std::uint32_t>> beams;
  std::vector<int> component;
  std::vector<int> size;
};

// Test names show the case, not its bytes.
void PrintTo(const ComponentCase& c, std::ostream* os) {
  *os << c.name;
}

class ConnectedComponents : public ::testing::TestWithParam<ComponentCase> {};

TEST_P(ConnectedComponents, NumbersByLowestVertexIndex) {
  const ComponentCase& c = GetParam();
  Model model;
  for (const std::uint32_t id : c.nodeIds) {
    model.AddNode(0, 0, 0, id);
  }
  std::uint32_t beamId = 0;
  for (const auto& [startId, endId] : c.beams) {
    ASSERT_TRUE(model.AddBeam(startId, endId, beamId++, 1, 1).second);
  }
  const Components result = Compute(model);
  EXPECT_EQ(static_cast<int>(c.size.size()), result.count);
  EXPECT_EQ(c.component, result.component);
  EXPECT_EQ(c.size, result.size);
}

INSTANTIATE_TEST_SUITE_P(
    GetNbConnectedComponents, ConnectedComponents,
    ::testing::Values(
        // Two valid, empty arrays, released by the caller.
        ComponentCase{"NewModel", {}, {}, {}, {}}, ComponentCase{"OneNode", {7}, {}, {0}, {1}},
        ComponentCase{"IsolatedFirstNode", {10, 20, 30}, {{20, 30}}, {0, 1, 1}, {1, 2}},
        ComponentCase{"Interleaved", {0, 1, 2, 3}, {{1, 3}, {2, 0}}, {0, 1, 0, 1}, {2, 2}},
        ComponentCase{
            "InterleavedOtherOrder", {0, 1, 2, 3}, {{2, 0}, {1, 3}}, {0, 1, 0, 1}, {2, 2}},
        ComponentCase{"BeamsFromTheHighEnd",
                      {0, 1, 2, 3, 4, 5},
                      {{5, 2}, {4, 1}, {3, 0}},
                      {0, 1, 2, 0, 1, 2},
                      {2, 2, 2}},
        ComponentCase{"ChainAddedBackwards",
                      {0, 1, 2, 3, 4},
                      {{4, 3}, {3, 2}, {2, 1}},
                      {0, 1, 1, 1, 1},
                      {1, 4}},
        // A loop joins nothing.
        ComponentCase{"LoopOnly", {1, 2}, {{1, 1}}, {0, 1}, {1, 1}},
        ComponentCase{"LoopAndBeam", {1, 2, 3}, {{3, 3}, {3, 1}, {2, 2}}, {0, 1, 0}, {2, 1}},
        // The repeated id 1 leads to vertex 2, so the beam joins vertices 2 and 1.
        ComponentCase{"RepeatedId", {1, 2, 1}, {{1, 2}}, {0, 1, 1}, {1, 2}},
        ComponentCase{"OnePiece", {4, 3, 2, 1}, {{1, 2}, {3, 4}, {2, 3}}, {0, 0, 0, 0}, {4}}),
    [](const ::testing::TestParamInfo<ComponentCase>& info) {
      return std::string(info.param.name);
    });

// The reference: union-find over the vertex pairs that each call joined, written here from the
// calls alone, then components numbered in order of each one's lowest vertex.
Components ReferenceComponents(const ReplayedLattice& replay) {
  std::vector<Vertex> parent(replay.numNodes);
  std::iota(parent.begin(), parent.end(), Vertex{0});
  const auto root = [&parent](Vertex v) {
    while (parent[v] != v) {
      v = parent[v] = parent[parent[v]];
    }
    return v;
  };
  for (const auto& [u, v] : replay.joins) {
    parent[root(u)] = root(v);
  }
  Components reference;
  std::vector<int> numberOfRoot(replay.numNodes, -1);
  for (Vertex v = 0; v < replay.numNodes; ++v) {
    int& number = numberOfRoot[root(v)];
    if (number < 0) {
      number = reference.count++;
      reference.size.push_back(0);
    }
    reference.component.push_back(number);
    ++reference.size[static_cast<std::size_t>(number)];
  }
  return reference;
}

TEST(ConnectedComponentsRandom, MatchesUnionFindOverTheCalls) {
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    Model model;
    ::testing::internal::CaptureStdout();
    const ReplayedLattice replay = BuildRandomLattice(seed, model);
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(replay.numNodes, model.NumNodes());

    const Components expected = ReferenceComponents(replay);
    const Components actual = Compute(model);
    EXPECT_EQ(expected.count, actual.count);
    EXPECT_EQ(expected.component, actual.component);
    EXPECT_EQ(expected.size, actual.size);
    EXPECT_EQ(static_cast<int>(model.NumNodes()),
              std::accumulate(actual.size.begin(), actual.size.end(), 0));
  }
}

} // namespace
} // namespace lattice_test
