#include "LatticeNBModel.h"

#include <boost/graph/connected_components.hpp>
#include <boost/property_map/property_map.hpp>

#include <iostream>

LatticeNBModel::LatticeModel::LatticeModel() = default;

LatticeNBModel::LatticeModel::~LatticeModel() = default;

void LatticeNBModel::LatticeModel::ReportUnknownNode() {
  std::cout << "Error in LatticeModel::AddEdge, Edge with incorrect node provided, check that "
               "you graph is not corrupted."
            << std::endl;
}

int LatticeNBModel::LatticeModel::GetNbConnectedComponents(int*& oComponents, int*& oSizes) const {
  const std::size_t n = boost::num_vertices(LatticeGraph);
  oComponents = new int[n];
  int count = 0;
  if (n != 0) {
    count = boost::connected_components(
        LatticeGraph, boost::make_iterator_property_map(
                          oComponents, boost::get(boost::vertex_index, LatticeGraph)));
  }
  oSizes = new int[static_cast<std::size_t>(count)]();
  for (std::size_t i = 0; i < n; ++i) {
    ++oSizes[oComponents[i]];
  }
  return count;
}
