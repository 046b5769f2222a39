#include "LatticeNBModel.h"

#include "LatticeNBModelConstVisitor.h"

#include <algorithm>
#include <cfloat>

LatticeNBModel::LatticeNBModel()
    : MinRadius(DBL_MAX),
      MaxRadius(-DBL_MAX), BoxMin{DBL_MAX, DBL_MAX, DBL_MAX}, BoxMax{-DBL_MAX, -DBL_MAX, -DBL_MAX} {
}

LatticeNBModel::~LatticeNBModel() = default;

HRESULT LatticeNBModel::Accept(LatticeNBModelConstVisitor& visitor) const {
  return visitor.VisitConcrete(*this);
}

void LatticeNBModel::GrowIdTable(std::uint32_t id) {
  const std::size_t needed = static_cast<std::size_t>(id) + 1;
  const std::size_t length =
      id >= Store.IdTableLength ? LatticeModel::IdTableLengthFor(id) : Store.IdTableLength;
  // The stored part grows by half, never past the length and at least to entry id: the upper
  // half of the length, all 0, would otherwise cost as much memory as the ids below it.
  std::vector<std::uint32_t>& stored = Store.IdTable;
  // A run's entries are stored on its first break, up to its last id.
  const std::size_t runEnd =
      Store.IdRunLength != 0 ? static_cast<std::size_t>(Store.IdRunFirst) + Store.IdRunLength : 0;
  const std::size_t size =
      std::max({needed, runEnd, std::min(length, stored.size() + stored.size() / 2)});
  // Reserved first, so that capacity is exactly size rather than the vector's own doubling.
  // Nothing changes if the memory cannot be had.
  stored.reserve(size);
  stored.resize(size, 0);
  for (std::uint32_t i = 0; i < Store.IdRunLength; ++i) {
    stored[Store.IdRunFirst + i] = i + 1u;
  }
  Store.IdRunLength = 0;
  Store.IdRunNext = LatticeModel::NoRunId;
  Store.IdTableLength = length;
}

void LatticeNBModel::PassIdRunCheckpoint(std::uint32_t id) {
  if (id >= Store.IdTableLength) {
    Store.IdTableLength = LatticeModel::IdTableLengthFor(id);
  }
  const std::uint64_t fullLast = LatticeModel::FullIdRunLast(Store.IdRunFirst);
  if (id == fullLast) {
    // The next node stores the entries, whatever its id.
    Store.IdRunNext = LatticeModel::NoRunId;
  }
  Store.IdRunCheckpoint = std::min<std::uint64_t>(Store.IdTableLength, fullLast);
}

std::pair<LatticeNBModel::edge_descriptor, bool>
LatticeNBModel::AddBeamRarely(const Beam<double>& beam, std::uint32_t startEntry,
                              std::uint32_t endEntry) {
  if (startEntry == 0 || endEntry == 0) {
    ReportUnknownNode();
    const vertex_descriptor none = boost::graph_traits<Graph>::null_vertex();
    return {edge_descriptor(none, none, nullptr), false};
  }
  // Both ids were added, so both lie below the table's end and the lookup decodes either kind
  // of entry.
  return Store.AddEdge(beam, GetNodeFromId(beam.StartId), GetNodeFromId(beam.EndId));
}

std::uint32_t LatticeNBModel::EnterOverflowVertex(std::uint32_t id, vertex_descriptor v) {
  Store.OverflowVertices[id] = v;
  return LatticeModel::OverflowEntry;
}

LatticeNBModel::vertex_descriptor LatticeNBModel::OverflowVertex(std::uint32_t id) const {
  return Store.OverflowVertices.at(id);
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
  return Store.NodeSupId;
}

std::uint32_t LatticeNBModel::BeamSupId() const {
  return Store.BeamSupId;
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
