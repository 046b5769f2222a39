#include "LatticeModelImplementation.h"

#include <iostream>

LatticeNBModel::LatticeModel::LatticeModel() : Impl(new Implementation()) {}

LatticeNBModel::LatticeModel::~LatticeModel() = default;

std::pair<LatticeNBModel::edge_descriptor, bool>
LatticeNBModel::LatticeModel::AddEdge(const Beam<double>& beam) {
  const std::uint32_t startEntry = Impl->Ids.Entry(beam.StartId);
  const std::uint32_t endEntry = Impl->Ids.Entry(beam.EndId);
  if (startEntry == 0 || endEntry == 0) {
    std::cout << "Error in LatticeModel::AddEdge, Edge with incorrect node provided, check that "
                 "you graph is not corrupted."
              << std::endl;
    const vertex_descriptor none = boost::graph_traits<Graph>::null_vertex();
    return {edge_descriptor(none, none, nullptr), false};
  }
  const std::uint32_t start = startEntry - 1u;
  const std::uint32_t end = endEntry - 1u;
  // Refuses a second edge between the two vertices and hands back the existing one.
  const std::pair<edge_descriptor, bool> result = boost::add_edge(start, end, beam, LatticeGraph);
  if (result.second) {
    Impl->BeamSupId = beam.Id > Impl->BeamSupId ? beam.Id : Impl->BeamSupId;
    // Selects, not branches: whether a radius is raised is as random as the radii.
    Node<double>& startNode = LatticeGraph[start];
    startNode.Radius = beam.StartRadius > startNode.Radius ? beam.StartRadius : startNode.Radius;
    Node<double>& endNode = LatticeGraph[end];
    endNode.Radius = beam.EndRadius > endNode.Radius ? beam.EndRadius : endNode.Radius;
    Impl->Parts.Join(start, end);
  }
  return result;
}

int LatticeNBModel::LatticeModel::GetNbConnectedComponents(int*& oComponents, int*& oSizes) const {
  // AddNode keeps the vertex count within an int.
  const int n = static_cast<int>(boost::num_vertices(LatticeGraph));
  oComponents = new int[static_cast<std::size_t>(n)];
  const int count = n != 0 ? Impl->Parts.Number(oComponents, n) : 0;
  oSizes = new int[static_cast<std::size_t>(count)]();
  for (int i = 0; i < n; ++i) {
    ++oSizes[oComponents[i]];
  }
  return count;
}
