#include "LatticeNBModel.h"

#include "LatticeModelImplementation.h"
#include "LatticeNBModelConstVisitor.h"

#include <cfloat>
#include <iostream>
#include <stdexcept>

namespace {

// The most vertices a model holds: vertex indices stay within an int, which the component
// arrays hold, and within the id lookup's 32-bit entries.
constexpr std::size_t MaxNodes = 0x7FFFFFFF;

} // namespace

LatticeNBModel::LatticeNBModel()
    : MinRadius(DBL_MAX),
      MaxRadius(-DBL_MAX), BoxMin{DBL_MAX, DBL_MAX, DBL_MAX}, BoxMax{-DBL_MAX, -DBL_MAX, -DBL_MAX} {
}

LatticeNBModel::~LatticeNBModel() = default;

HRESULT LatticeNBModel::Accept(LatticeNBModelConstVisitor& visitor) const {
  return visitor.VisitConcrete(*this);
}

void LatticeNBModel::WidenBox(double x, double y, double z) {
  const double coordinates[3] = {x, y, z};
  for (int axis = 0; axis < 3; ++axis) {
    const double c = coordinates[axis];
    BoxMin[axis] = BoxMin[axis] < c ? BoxMin[axis] : c;
    BoxMax[axis] = BoxMax[axis] > c ? BoxMax[axis] : c;
  }
}

LatticeNBModel::vertex_descriptor LatticeNBModel::AddNode(double x, double y, double z,
                                                          std::uint32_t id) {
  Graph& graph = Store.LatticeGraph;
  LatticeModel::Implementation& store = *Store.Impl;
  const vertex_descriptor v = boost::num_vertices(graph);
  if (v >= MaxNodes) {
    throw std::length_error("LatticeNBModel::AddNode: a model holds at most 2^31 - 1 nodes");
  }
  store.Parts.AddForNextVertex(v);
  // What add_vertex(record, graph) does, without its named-graph path, which draws a false
  // maybe-uninitialized warning from GCC, and without add_vertex(graph)'s resize by one.
  graph.m_vertices.emplace_back(Node<double>{x, y, z, 0.0, id});
  try {
    store.Ids.Add(id, static_cast<std::uint32_t>(v));
  } catch (...) {
    // The vertex has no edge yet, so it goes as it came.
    graph.m_vertices.pop_back();
    throw;
  }
  WidenBox(x, y, z);
  store.NodeSupId = id > store.NodeSupId ? id : store.NodeSupId;
  return v;
}

// Defined here, beside AddBeam, its one caller, so that it is inlined there.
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

std::pair<LatticeNBModel::edge_descriptor, bool>
LatticeNBModel::AddBeam(std::uint32_t startId, std::uint32_t endId, std::uint32_t beamId,
                        double startRadius, double endRadius) {
  // Folded before anything is tested, so refused beams count too; NaN is never taken (a
  // radius replaces an extreme only where it compares strictly beyond it).
  const double lowerMin = startRadius < MinRadius ? startRadius : MinRadius;
  MinRadius = endRadius < lowerMin ? endRadius : lowerMin;
  const double higherMax = startRadius > MaxRadius ? startRadius : MaxRadius;
  MaxRadius = endRadius > higherMax ? endRadius : higherMax;
  return Store.AddEdge(Beam<double>{startId, endId, beamId, startRadius, endRadius});
}

LatticeNBModel::vertex_descriptor LatticeNBModel::GetNodeFromId(std::uint32_t id) const {
  const LatticeNodeIndex& ids = Store.Impl->Ids;
  if (id >= ids.Length()) {
    return boost::graph_traits<Graph>::null_vertex();
  }
  // The fill value of ids never added is vertex 0.
  const std::uint32_t entry = ids.Entry(id);
  return entry != 0 ? entry - 1u : 0;
}

std::pair<LatticeNBModel::edge_descriptor, bool>
LatticeNBModel::GetBeamFromNodeIds(std::uint32_t idA, std::uint32_t idB) const {
  const vertex_descriptor u = GetNodeFromId(idA);
  const vertex_descriptor v = GetNodeFromId(idB);
  if (u >= boost::num_vertices(Store.LatticeGraph)) {
    // The first id names no vertex (it lies beyond the id table), so there is no out-edge set
    // to search.
    return {edge_descriptor(u, v, nullptr), false};
  }
  return boost::edge(u, v, Store.LatticeGraph);
}

std::pair<LatticeNBModel::out_edge_iterator, LatticeNBModel::out_edge_iterator>
LatticeNBModel::GetOutEdgesById(std::uint32_t id) const {
  // An id beyond the table gives the null vertex, which GetOutEdges turns into an empty range.
  return GetOutEdges(GetNodeFromId(id));
}

std::pair<LatticeNBModel::adjacency_iterator, LatticeNBModel::adjacency_iterator>
LatticeNBModel::GetAdjacentNodesById(std::uint32_t id) const {
  return GetAdjacentNodes(GetNodeFromId(id));
}

std::uint32_t LatticeNBModel::NodeSupId() const {
  return Store.Impl->NodeSupId;
}

std::uint32_t LatticeNBModel::BeamSupId() const {
  return Store.Impl->BeamSupId;
}

double LatticeNBModel::GetMinRadius() const {
  return MinRadius;
}

double LatticeNBModel::GetMaxRadius() const {
  return MaxRadius;
}

void LatticeNBModel::GetBoundingBox(double (&oMin)[3], double (&oMax)[3]) const {
  for (int axis = 0; axis < 3; ++axis) {
    oMin[axis] = BoxMin[axis] - MaxRadius;
    oMax[axis] = BoxMax[axis] + MaxRadius;
  }
}

void LatticeNBModel::SetMinRadius(double minRadius) {
  if (minRadius == MinRadius) {
    return;
  }
  MinRadius = minRadius;

  Graph& graph = Store.LatticeGraph;
  // Strict tests, so a NaN minimum raises nothing.
  for (vertex_descriptor v = 0, n = boost::num_vertices(graph); v < n; ++v) {
    Node<double>& node = graph[v];
    if (MinRadius > node.Radius) {
      node.Radius = MinRadius;
    }
  }
  edge_iterator beam, beamsEnd;
  for (boost::tie(beam, beamsEnd) = boost::edges(graph); beam != beamsEnd; ++beam) {
    Beam<double>& record = graph[*beam];
    if (MinRadius > record.StartRadius) {
      record.StartRadius = MinRadius;
    }
    if (MinRadius > record.EndRadius) {
      record.EndRadius = MinRadius;
    }
  }
  // The thickest beam is now at least MinRadius thick, and the box grows with it. Without a beam
  // no radius stands behind MinRadius; a NaN compares above nothing.
  if (boost::num_edges(graph) != 0 && MinRadius > MaxRadius) {
    MaxRadius = MinRadius;
  }
}

int LatticeNBModel::GetNbConnectedComponents(int*& oComponents, int*& oSizes) const {
  return Store.GetNbConnectedComponents(oComponents, oSizes);
}

int LatticeNBModel::GetNbConnectedComponents() const {
  int* components = nullptr;
  int* sizes = nullptr;
  const int count = Store.GetNbConnectedComponents(components, sizes);
  delete[] components;
  delete[] sizes;
  return count;
}
