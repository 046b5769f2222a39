#include "LatticeNBModel.h"

#include <boost/graph/connected_components.hpp>
#include <boost/property_map/property_map.hpp>

#include <iostream>

LatticeNBModel::LatticeModel::LatticeModel() = default;

LatticeNBModel::LatticeModel::~LatticeModel() = default;

std::pair<LatticeNBModel::edge_descriptor, bool>
LatticeNBModel::LatticeModel::AddEdge(const Beam<double>& beam) {
  // A descriptor naming no beam: null beam pointer, and no vertex at either end.
  const vertex_descriptor none = boost::graph_traits<Graph>::null_vertex();
  std::pair<edge_descriptor, bool> result(edge_descriptor(none, none, nullptr), false);
  if (KnownNodeIds.find(beam.StartId) == KnownNodeIds.end() ||
      KnownNodeIds.find(beam.EndId) == KnownNodeIds.end()) {
    std::cout << "Error in LatticeModel::AddEdge, Edge with incorrect node provided, check that "
                 "you graph is not corrupted."
              << std::endl;
    return result;
  }

  const vertex_descriptor u = IdTable[beam.StartId];
  const vertex_descriptor v = IdTable[beam.EndId];
  // Refuses a second edge between u and v and hands back the existing one.
  result = boost::add_edge(u, v, beam, LatticeGraph);
  if (result.second && beam.Id > BeamSupId) {
    BeamSupId = beam.Id;
  }
  return result;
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
