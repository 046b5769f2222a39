// The component computation against boost::connected_components, the reference: on many random
// lattices, both must give the same count, the same number for every vertex and the same sizes.
// The reference runs on a graph of the model's own type rebuilt from the model's edge list, so
// it sees exactly the vertices and beams the model holds.
#include "ModelTestSupport.h"

#include <boost/graph/connected_components.hpp>
#include <boost/property_map/property_map.hpp>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace lattice_test {
namespace {

struct Components {
  int count = 0;
  std::vector<int> component;
  std::vector<int> size;
};

Components FromModel(const Model& model) {
  int* component = nullptr;
  int* size = nullptr;
  Components result;
  result.count = model.GetNbConnectedComponents(component, size);
  result.component.assign(component, component + model.NumNodes());
  result.size.assign(size, size + result.count);
  delete[] component;
  delete[] size;
  return result;
}

Components FromBoost(const Model& model) {
  Model::Graph graph(model.NumNodes());
  for (const Edge& beam : Collect(model.GetBeams())) {
    const std::pair<std::size_t, std::size_t> ends = model.GetNodes(beam);
    boost::add_edge(ends.first, ends.second, graph);
  }
  Components result;
  result.component.resize(model.NumNodes());
  if (model.NumNodes() != 0) {
    result.count = boost::connected_components(
        graph, boost::make_iterator_property_map(result.component.begin(),
                                                 boost::get(boost::vertex_index, graph)));
  }
  result.size.assign(static_cast<std::size_t>(result.count), 0);
  for (const int number : result.component) {
    ++result.size[static_cast<std::size_t>(number)];
  }
  return result;
}

void ExpectSameAsBoost(const Model& model) {
  const Components expected = FromBoost(model);
  const Components actual = FromModel(model);
  ASSERT_EQ(expected.count, actual.count);
  EXPECT_EQ(expected.component, actual.component);
  EXPECT_EQ(expected.size, actual.size);
}

// Small lattices with every kind of call: repeated ids, loops, parallel and refused beams.
TEST(ComponentsEquivalence, SmallRandomLatticesWithEveryKindOfCall) {
  for (std::uint32_t seed = 1; seed <= 1000; ++seed) {
    SCOPED_TRACE(seed);
    Model model;
    ::testing::internal::CaptureStdout();
    BuildRandomLattice(seed, model);
    ::testing::internal::GetCapturedStdout();
    ExpectSameAsBoost(model);
  }
}

// Larger and sparser: many isolated nodes and long, winding parts whose beams join vertices far
// apart in index, in both directions and in random order, so that parts merge late and deep.
TEST(ComponentsEquivalence, LargeSparseRandomLattices) {
  std::mt19937 draw(2024);
  for (int lattice = 0; lattice < 40; ++lattice) {
    SCOPED_TRACE(lattice);
    const std::uint32_t nodes = 1 + draw() % 3000;
    const std::uint32_t beams = draw() % (2 * nodes);
    Model model;
    for (std::uint32_t n = 0; n < nodes; ++n) {
      // Ids in random order, a few repeated, so that vertex order and id order differ.
      model.AddNode(0, 0, 0, draw() % (nodes + nodes / 8 + 1));
    }
    ::testing::internal::CaptureStdout();
    for (std::uint32_t b = 0; b < beams; ++b) {
      const std::uint32_t start = draw() % (nodes + 1);
      const std::uint32_t end = draw() % 16 == 0 ? start : draw() % (nodes + 1);
      model.AddBeam(start, end, b, 1.0, 1.0);
    }
    ::testing::internal::GetCapturedStdout();
    ExpectSameAsBoost(model);
  }
}

// The parts are kept up to date as nodes and beams arrive, so a count taken midway must not
// disturb the later ones: nodes, beams and counts interleaved, with repeated ids that leave
// older vertices behind.
TEST(ComponentsEquivalence, CountsBetweenAdditionsMatchAtEveryStep) {
  std::mt19937 draw(77);
  Model model;
  ::testing::internal::CaptureStdout();
  for (int step = 0; step < 60; ++step) {
    SCOPED_TRACE(step);
    const std::uint32_t idRange = 20 + 10 * static_cast<std::uint32_t>(step);
    for (int n = 0; n < 7; ++n) {
      model.AddNode(0, 0, 0, draw() % idRange);
    }
    for (int b = 0; b < 9; ++b) {
      model.AddBeam(draw() % idRange, draw() % idRange, static_cast<std::uint32_t>(b), 1, 1);
    }
    ExpectSameAsBoost(model);
  }
  ::testing::internal::GetCapturedStdout();
}

// Shapes that stress the order of merging: a chain added from its far end, a star whose centre
// is the last vertex, pairs joined across the whole index range, and loops alone.
TEST(ComponentsEquivalence, ChainsStarsAndLoops) {
  const std::uint32_t n = 500;
  Model chain;
  Model star;
  Model pairs;
  Model loops;
  for (std::uint32_t id = 0; id < n; ++id) {
    chain.AddNode(0, 0, 0, id);
    star.AddNode(0, 0, 0, id);
    pairs.AddNode(0, 0, 0, id);
    loops.AddNode(0, 0, 0, id);
  }
  for (std::uint32_t id = n - 1; id > 0; --id) {
    ASSERT_TRUE(chain.AddBeam(id, id - 1, id, 1, 1).second);
    ASSERT_TRUE(star.AddBeam(id - 1, n - 1, id, 1, 1).second);
  }
  for (std::uint32_t id = 0; id < n / 2; ++id) {
    ASSERT_TRUE(pairs.AddBeam(n - 1 - id, id, id, 1, 1).second);
    ASSERT_TRUE(loops.AddBeam(2 * id, 2 * id, id, 1, 1).second);
  }
  for (const Model* model : {&chain, &star, &pairs, &loops}) {
    ExpectSameAsBoost(*model);
  }
  EXPECT_EQ(1, chain.GetNbConnectedComponents());
  EXPECT_EQ(1, star.GetNbConnectedComponents());
  EXPECT_EQ(static_cast<int>(n / 2), pairs.GetNbConnectedComponents());
  EXPECT_EQ(static_cast<int>(n), loops.GetNbConnectedComponents());
}

} // namespace
} // namespace lattice_test
