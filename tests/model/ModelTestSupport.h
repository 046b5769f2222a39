// Helpers shared by the model's test programs: exact double comparison, range collection, the
// refusal message, and random lattices replayed alongside an independent record of what each call
// should have joined.
#ifndef LATTICEMODEL_TESTS_MODELTESTSUPPORT_H
#define LATTICEMODEL_TESTS_MODELTESTSUPPORT_H

#include "LatticeNBModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace lattice_test {

using Model = LatticeNBModel;
using Vertex = Model::vertex_descriptor;
using Edge = Model::edge_descriptor;

constexpr Vertex kNullVertex = static_cast<Vertex>(-1);

// The line AddBeam writes for a node id that was never added, with its end of line.
inline const std::string kUnknownNodeLine =
    "Error in LatticeModel::AddEdge, Edge with incorrect node provided, check that you graph is "
    "not corrupted.\n";

inline std::uint64_t Bits(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Equal as stored: same bit pattern (so -0.0 differs from +0.0), any NaN matching any NaN.
inline ::testing::AssertionResult SameDouble(double expected, double actual) {
  if ((std::isnan(expected) && std::isnan(actual)) || Bits(expected) == Bits(actual)) {
    return ::testing::AssertionSuccess();
  }
  char text[128];
  std::snprintf(text, sizeof text, "expected %.17g (bits %016llx), got %.17g (bits %016llx)",
                expected, static_cast<unsigned long long>(Bits(expected)), actual,
                static_cast<unsigned long long>(Bits(actual)));
  return ::testing::AssertionFailure() << text;
}

template <class Iterator>
auto Collect(const std::pair<Iterator, Iterator>& range) {
  std::vector<typename std::iterator_traits<Iterator>::value_type> items;
  for (Iterator it = range.first; it != range.second; ++it) {
    items.push_back(*it);
  }
  return items;
}

// The other end of each out-edge of v, in the order the model hands them out.
inline std::vector<Vertex> OutEdgeTargets(const Model& model, Vertex v) {
  std::vector<Vertex> targets;
  for (const Edge& e : Collect(model.GetOutEdges(v))) {
    targets.push_back(e.m_target);
  }
  return targets;
}

// A random lattice built through AddNode and AddBeam with interleaved calls: repeated node ids,
// loops, parallel beams in both orders and beams naming ids that were never added. Half the
// lattices number their first nodes on by one from a random id, so that the run of ids ends at
// a random call, or not at all. Beside the model it keeps its own account of every call,
// computed without asking the model anything.
struct ReplayedLattice {
  std::size_t numNodes = 0;
  // The vertex pair (start, end) of every AddBeam call whose two ids were both added before,
  // in call order, parallel and repeated ones included.
  std::vector<std::pair<Vertex, Vertex>> joins;
  // How many AddBeam calls named an id that was never added.
  std::size_t unknownIdCalls = 0;
};

inline ReplayedLattice BuildRandomLattice(std::uint32_t seed, Model& model) {
  // Raw engine output only, so every platform draws the same lattice from a seed.
  std::mt19937 draw(seed);
  const std::uint32_t idRange = 1 + draw() % 40;
  const std::uint32_t calls = draw() % 160;
  const std::uint32_t runFirst = draw() % idRange;
  const std::uint32_t runLength = draw() % 2 == 0 ? draw() % (idRange - runFirst + 1) : 0;
  ReplayedLattice replay;
  std::map<std::uint32_t, Vertex> vertexOfId;
  for (std::uint32_t call = 0; call < calls; ++call) {
    if (draw() % 3 == 0) {
      const std::uint32_t id = replay.numNodes < runLength
                                   ? runFirst + static_cast<std::uint32_t>(replay.numNodes)
                                   : draw() % idRange;
      model.AddNode(static_cast<double>(draw() % 100), static_cast<double>(draw() % 100),
                    static_cast<double>(draw() % 100), id);
      vertexOfId[id] = replay.numNodes++;
      continue;
    }
    // A few ids past the range are never added; one beam in eight is a loop.
    const std::uint32_t startId = draw() % (idRange + 2);
    const std::uint32_t endId = draw() % 8 == 0 ? startId : draw() % (idRange + 2);
    model.AddBeam(startId, endId, draw(), 0.01 * (draw() % 100), 0.01 * (draw() % 100));
    const auto start = vertexOfId.find(startId);
    const auto end = vertexOfId.find(endId);
    if (start == vertexOfId.end() || end == vertexOfId.end()) {
      ++replay.unknownIdCalls;
    } else {
      replay.joins.emplace_back(start->second, end->second);
    }
  }
  return replay;
}

} // namespace lattice_test

#endif
