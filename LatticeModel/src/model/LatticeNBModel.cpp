#include "LatticeNBModel.h"

#include "LatticeModelImplementation.h"
#include "LatticeNBModelConstVisitor.h"

#include "../module/LatticeMessageLine.h"

#include <algorithm>
#include <cfloat>
#include <iterator>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace {

// Releases, with the array form of delete, whatever the pointer it watches holds when it goes out
// of scope, including a pointer stored after it was made.
class ArrayRelease {
public:
  explicit ArrayRelease(int*& watched) : Watched(watched) {}
  ArrayRelease(const ArrayRelease&) = delete;
  ArrayRelease& operator=(const ArrayRelease&) = delete;
  ~ArrayRelease() { delete[] Watched; }

private:
  int*& Watched;
};

// The most vertices a model holds: vertex indices stay within an int, which the component
// arrays hold, and within the id lookup's 32-bit entries.
constexpr std::size_t MaxNodes = 0x7FFFFFFF;

// The extreme of a kept value and a new one: the new one replaces it only where it compares
// strictly beyond, so a NaN is never taken.
double Lower(double kept, double value) {
  return value < kept ? value : kept;
}

double Higher(double kept, double value) {
  return value > kept ? value : kept;
}

// Doubles the room for vertices, as the vector's own growth would (the graph's memory stays what
// add_vertex would make it); out of the building path.
[[gnu::noinline]] void GrowVertices(std::vector<LatticeNBModel::Graph::stored_vertex>& vertices) {
  vertices.reserve(vertices.size() + std::max<std::size_t>(vertices.size(), 1));
}

// Prints the line with which AddEdge refuses a beam whose node ids were not both added; out of
// the building path, which it would otherwise crowd.
[[gnu::cold]] [[gnu::noinline]] void ReportUnknownNode() {
  LatticeMessageLine::Write("Error in LatticeModel::AddEdge, Edge with incorrect node provided, "
                            "check that you graph is not corrupted.");
}

// Takes out what an add_edge that threw left of the edge it was adding, given the edge count
// before it: add_edge appends the edge to the edge list, then enters it in the start's out-edge
// set, then in the end's, and leaves what it did when an allocation throws.
void RemoveFailedEdge(LatticeNBModel::Graph& graph, std::size_t start, std::size_t end,
                      std::size_t edgesBefore) noexcept {
  if (graph.m_edges.size() == edgesBefore) {
    return;
  }
  const auto added = std::prev(graph.m_edges.end());
  for (const auto& [from, to] : {std::make_pair(start, end), std::make_pair(end, start)}) {
    auto& outEdges = graph.out_edge_list(from);
    const auto entry = outEdges.find(std::decay_t<decltype(outEdges)>::value_type(to));
    if (entry != outEdges.end() && entry->get_iter() == added) {
      outEdges.erase(entry);
    }
  }
  graph.m_edges.erase(added);
}

// The body of LatticeModel::AddEdge, which AddBeam takes in whole, so that building a beam is
// one call. Store is that (private) class, deduced.
template <class Store>
inline std::pair<LatticeNBModel::edge_descriptor, bool>
AddEdgeToStore(Store& store, const LatticeNBModel::Beam<double>& beam) {
  using Graph = LatticeNBModel::Graph;
  using edge_descriptor = LatticeNBModel::edge_descriptor;
  auto& ids = store.Impl->Ids;
  const std::uint32_t startEntry = ids.Entry(beam.StartId);
  const std::uint32_t endEntry = ids.Entry(beam.EndId);
  if (startEntry == 0 || endEntry == 0) {
    ReportUnknownNode();
    const std::size_t none = boost::graph_traits<Graph>::null_vertex();
    return {edge_descriptor(none, none, nullptr), false};
  }
  const std::uint32_t start = startEntry - 1u;
  const std::uint32_t end = endEntry - 1u;
  auto& parts = store.Impl->Parts;
  Graph& graph = store.LatticeGraph;
  // Before the edge, so that a failed allocation leaves the graph as it was.
  parts.Cover(std::size_t{start > end ? start : end} + 1, graph.m_vertices.capacity());
  // Refuses a second edge between the two vertices and hands back the existing one. Either it
  // adds the edge or it leaves the graph as it was.
  const std::size_t edgesBefore = boost::num_edges(graph);
  std::pair<edge_descriptor, bool> result;
  try {
    result = boost::add_edge(start, end, beam, graph);
  } catch (...) {
    RemoveFailedEdge(graph, start, end, edgesBefore);
    throw;
  }
  if (result.second) {
    std::uint32_t& beamSupId = store.Impl->BeamSupId;
    beamSupId = beam.Id > beamSupId ? beam.Id : beamSupId;
    // Selects, not branches: whether a radius is raised is as random as the radii.
    LatticeNBModel::Node<double>& startNode = graph[start];
    startNode.Radius = Higher(startNode.Radius, beam.StartRadius);
    LatticeNBModel::Node<double>& endNode = graph[end];
    endNode.Radius = Higher(endNode.Radius, beam.EndRadius);
    parts.Join(start, end);
  }
  return result;
}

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
  // Written out: as a loop over the axes it was not unrolled, and it runs once per node.
  BoxMin[0] = BoxMin[0] < x ? BoxMin[0] : x;
  BoxMin[1] = BoxMin[1] < y ? BoxMin[1] : y;
  BoxMin[2] = BoxMin[2] < z ? BoxMin[2] : z;
  BoxMax[0] = BoxMax[0] > x ? BoxMax[0] : x;
  BoxMax[1] = BoxMax[1] > y ? BoxMax[1] : y;
  BoxMax[2] = BoxMax[2] > z ? BoxMax[2] : z;
}

LatticeNBModel::vertex_descriptor LatticeNBModel::AddNode(double x, double y, double z,
                                                          std::uint32_t id) {
  Graph& graph = Store.LatticeGraph;
  LatticeModel::Implementation& store = *Store.Impl;
  const vertex_descriptor v = boost::num_vertices(graph);
  if (v >= MaxNodes) {
    throw std::length_error("LatticeNBModel::AddNode: a model holds at most 2^31 - 1 nodes");
  }
  // Each step that can fail comes before the first that changes what the model answers: room
  // for the vertex, then the id, then the vertex itself, which then cannot fail.
  std::vector<Graph::stored_vertex>& vertices = graph.m_vertices;
  if (vertices.size() == vertices.capacity()) {
    GrowVertices(vertices);
  }
  store.Ids.Add(id, static_cast<std::uint32_t>(v));
  // What add_vertex(record, graph) does, without its named-graph path, which draws a false
  // maybe-uninitialized warning from GCC, and without add_vertex(graph)'s resize by one.
  vertices.emplace_back(Node<double>{x, y, z, 0.0, id});
  WidenBox(x, y, z);
  store.NodeSupId = id > store.NodeSupId ? id : store.NodeSupId;
  return v;
}

std::pair<LatticeNBModel::edge_descriptor, bool>
LatticeNBModel::LatticeModel::AddEdge(const Beam<double>& beam) {
  return AddEdgeToStore(*this, beam);
}

// Flattened: every call below, down to the out-edge sets' insertions, is compiled into this one
// function (all but the allocator and the tree's rebalancing, which the C++ runtime holds).
// Measured against a bare add_edge, that takes back what the id lookup, the parts and the radii
// cost a beam.
[[gnu::flatten]] std::pair<LatticeNBModel::edge_descriptor, bool>
LatticeNBModel::AddBeam(std::uint32_t startId, std::uint32_t endId, std::uint32_t beamId,
                        double startRadius, double endRadius) {
  // Folded before anything is tested, so refused beams count too; NaN is never taken (a
  // radius replaces an extreme only where it compares strictly beyond it).
  MinRadius = Lower(Lower(MinRadius, startRadius), endRadius);
  MaxRadius = Higher(Higher(MaxRadius, startRadius), endRadius);
  return AddEdgeToStore(Store, Beam<double>{startId, endId, beamId, startRadius, endRadius});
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
  // Both arrays are released on every path: the component array is stored before the size
  // array is allocated, and either allocation may throw.
  const ArrayRelease releaseComponents(components);
  const ArrayRelease releaseSizes(sizes);
  return Store.GetNbConnectedComponents(components, sizes);
}
