#include "LatticeNBModel.h"

#include <boost/graph/connected_components.hpp>
#include <boost/property_map/property_map.hpp>

#include <iostream>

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
  if (n > PartsLimit) {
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

int LatticeNBModel::LatticeModel::NumberComponents(int* components, int n) const {
  // Numbers in index order, as a depth-first search started from each unreached vertex in turn
  // numbers them: a root, the lowest vertex of its part, opens the next number, and any other
  // vertex takes the number already given to its parent, which lies below it. The forest is
  // read, not compressed, so that the call stays const.
  const std::uint32_t* parents = Parents.data();
  int count = 0;
  for (int v = 0; v < n; ++v) {
    const std::uint32_t parent = parents[v];
    components[v] = parent == static_cast<std::uint32_t>(v) ? count++ : components[parent];
  }
  return count;
}
