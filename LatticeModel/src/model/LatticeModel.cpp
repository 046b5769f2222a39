#include "LatticeNBModel.h"

#include <boost/graph/connected_components.hpp>
#include <boost/property_map/property_map.hpp>

#include <iostream>
#include <limits>

LatticeNBModel::LatticeModel::LatticeModel() = default;

LatticeNBModel::LatticeModel::~LatticeModel() = default;

void LatticeNBModel::ReportUnknownNode() {
  std::cout << "Error in LatticeModel::AddEdge, Edge with incorrect node provided, check that "
               "you graph is not corrupted."
            << std::endl;
}

int LatticeNBModel::LatticeModel::GetNbConnectedComponents(int*& oComponents, int*& oSizes) const {
  const std::size_t n = boost::num_vertices(LatticeGraph);
  oComponents = new int[n];
  int count = 0;
  if (n > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    // Vertex indices no longer fit in the array's entries: Boost's own search numbers them.
    count = boost::connected_components(
        LatticeGraph, boost::make_iterator_property_map(
                          oComponents, boost::get(boost::vertex_index, LatticeGraph)));
  } else if (n != 0) {
    count = NumberComponents(oComponents, static_cast<int>(n));
  }
  oSizes = new int[static_cast<std::size_t>(count)]();
  for (std::size_t i = 0; i < n; ++i) {
    ++oSizes[oComponents[i]];
  }
  return count;
}

namespace {

// The root of v's tree, halving the path on the way: each entry passed is pointed at its
// grandparent. Parents only ever lie at lower indices, and so does every entry written here.
int FindRoot(int* parent, int v) {
  while (parent[v] != v) {
    parent[v] = parent[parent[v]];
    v = parent[v];
  }
  return v;
}

} // namespace

int LatticeNBModel::LatticeModel::NumberComponents(int* components, int n) const {
  // Union-find over the edge list, in components itself: each vertex starts as its own root, and
  // every beam hangs the higher of its two ends' roots under the lower one, so each root is the
  // lowest vertex index of its part and every parent lies below its child. Loops join nothing.
  for (int v = 0; v < n; ++v) {
    components[v] = v;
  }
  edge_iterator beam, beamsEnd;
  for (boost::tie(beam, beamsEnd) = boost::edges(LatticeGraph); beam != beamsEnd; ++beam) {
    const int sourceRoot = FindRoot(components, static_cast<int>(beam->m_source));
    const int targetRoot = FindRoot(components, static_cast<int>(beam->m_target));
    if (sourceRoot < targetRoot) {
      components[targetRoot] = sourceRoot;
    } else if (targetRoot < sourceRoot) {
      components[sourceRoot] = targetRoot;
    }
  }
  // Numbers in index order, as a depth-first search started from each unreached vertex in turn
  // numbers them: a root, the lowest vertex of its part, opens the next number, and any other
  // vertex takes the number already given to its parent, which lies below it.
  int count = 0;
  for (int v = 0; v < n; ++v) {
    const int parent = components[v];
    components[v] = parent == v ? count++ : components[parent];
  }
  return count;
}
