// LatticeNBModel: a 3-D lattice of nodes joined by straight beams, held as an undirected Boost
// graph. Nodes and beams carry caller-chosen 32-bit ids; each beam has a radius at either end.
//
// Node ids are turned into vertices as through a table indexed by id, which grows to
// (id + 1) x 2 entries when an id at or beyond its end arrives. The library keeps that table in
// memory proportional to the number of nodes, whatever the ids: every id up to 4294967295 is
// accepted. A model holds at most 2^31 - 1 nodes (about 190 GB of graph); AddNode raises
// std::length_error beyond that.
#ifndef LATTICEMODEL_LATTICENBMODEL_H
#define LATTICEMODEL_LATTICENBMODEL_H

#include "LatticeModelExport.h"
#include "LatticeResult.h"

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/graph_traits.hpp>

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

class LatticeNBModelConstVisitor;
class LatticeStreamServices;

class LATTICEMODEL_API LatticeNBModel {
public:
  // The record at each vertex. Radius is the largest end radius of the beams accepted at this
  // node, taken at this node's end, and never below 0 unless written through operator[].
  template <class T>
  struct Node {
    T X{};
    T Y{};
    T Z{};
    T Radius{};
    std::uint32_t Id{};
  };

  // The record at each edge: the five arguments of the AddBeam call that created it.
  template <class T>
  struct Beam {
    std::uint32_t StartId{};
    std::uint32_t EndId{};
    std::uint32_t Id{};
    T StartRadius{};
    T EndRadius{};
  };

  // Ordered out-edge sets keyed by the other end (at most one edge between two vertices),
  // vertices in a vector (descriptor = index), edges in one list in order of acceptance.
  using Graph = boost::adjacency_list<boost::mapS, boost::vecS, boost::undirectedS, Node<double>,
                                      Beam<double>, boost::no_property, boost::listS>;
  using vertex_descriptor = boost::graph_traits<Graph>::vertex_descriptor;
  using edge_descriptor = boost::graph_traits<Graph>::edge_descriptor;
  using vertex_iterator = boost::graph_traits<Graph>::vertex_iterator;
  using edge_iterator = boost::graph_traits<Graph>::edge_iterator;
  using out_edge_iterator = boost::graph_traits<Graph>::out_edge_iterator;
  using adjacency_iterator = boost::graph_traits<Graph>::adjacency_iterator;

  // An empty model: no node, no beam, radii and box at their +/-DBL_MAX sentinels, sup ids 0.
  LatticeNBModel();
  // Releases everything the model holds.
  virtual ~LatticeNBModel();

  // Calls the visitor's VisitConcrete for LatticeNBModel and returns its result unchanged.
  virtual HRESULT Accept(LatticeNBModelConstVisitor& visitor) const;

  LatticeNBModel(const LatticeNBModel&) = delete;
  LatticeNBModel& operator=(const LatticeNBModel&) = delete;

  // The record of vertex v (v < NumNodes(), not tested). Writing through it changes that record
  // alone: no derived value (box, radii, sup ids, id lookup) follows.
  LATTICEMODEL_INLINE_API inline Node<double>& operator[](const vertex_descriptor& v);
  LATTICEMODEL_INLINE_API inline const Node<double>& operator[](const vertex_descriptor& v) const;
  // The record the descriptor points to (its beam pointer must not be null, not tested).
  LATTICEMODEL_INLINE_API inline Beam<double>& operator[](const edge_descriptor& e);
  LATTICEMODEL_INLINE_API inline const Beam<double>& operator[](const edge_descriptor& e) const;

  // Appends a vertex at (x, y, z) under id and returns its index. Never refuses an id: a
  // repeated id adds another vertex and the id then leads to the newest one. Widens the box of
  // positions. Raises std::length_error when the model already holds 2^31 - 1 nodes, and lets
  // std::bad_alloc out when memory runs short; either way the model is left as it was.
  vertex_descriptor AddNode(double x, double y, double z, std::uint32_t id);

  // Joins the nodes startId and endId with beam beamId. The two radii count in the extreme
  // radii whatever happens next. Returns (new beam, true) on success; (existing beam, false),
  // silently, when the two nodes are already joined; (descriptor with a null beam pointer,
  // false) and a line on standard output when either node id was never added. Lets
  // std::bad_alloc out when memory runs short, the model left as it was but for those extremes.
  std::pair<edge_descriptor, bool> AddBeam(std::uint32_t startId, std::uint32_t endId,
                                           std::uint32_t beamId, double startRadius,
                                           double endRadius);

  // The vertex of the last node added with id; 0 for an id below the id table's end that was
  // never added, the null vertex (size_t)-1 at or beyond the table's end.
  vertex_descriptor GetNodeFromId(std::uint32_t id) const;
  // The beam between idA and idB, searched in idA's out-edge set; source and target follow the
  // question's order. Not found (or idA beyond the id table): a null beam pointer and false.
  std::pair<edge_descriptor, bool> GetBeamFromNodeIds(std::uint32_t idA, std::uint32_t idB) const;
  // Every vertex index, 0 to NumNodes() - 1, in the order of the AddNode calls.
  LATTICEMODEL_INLINE_API inline std::pair<vertex_iterator, vertex_iterator> GetNodes() const;
  // The descriptor's own source and target; the graph is not consulted.
  LATTICEMODEL_INLINE_API inline std::pair<std::size_t, std::size_t>
  GetNodes(const edge_descriptor& e) const;
  // Every beam, in the order AddBeam accepted them.
  LATTICEMODEL_INLINE_API inline std::pair<edge_iterator, edge_iterator> GetBeams() const;
  // The beams at v, by ascending vertex index of the other end; empty if v >= NumNodes().
  LATTICEMODEL_INLINE_API inline std::pair<out_edge_iterator, out_edge_iterator>
  GetOutEdges(const vertex_descriptor& v) const;
  // GetOutEdges of the id's vertex; empty if id is at or beyond the id table's end.
  std::pair<out_edge_iterator, out_edge_iterator> GetOutEdgesById(std::uint32_t id) const;
  // The neighbours of v, by ascending vertex index; empty if v >= NumNodes().
  LATTICEMODEL_INLINE_API inline std::pair<adjacency_iterator, adjacency_iterator>
  GetAdjacentNodes(const vertex_descriptor& v) const;
  // GetAdjacentNodes of the id's vertex; empty if id is at or beyond the id table's end.
  std::pair<adjacency_iterator, adjacency_iterator> GetAdjacentNodesById(std::uint32_t id) const;
  // The number of vertices (one per AddNode call), reduced to 32 bits.
  LATTICEMODEL_INLINE_API inline std::uint32_t NumNodes() const;
  // The number of accepted beams, reduced to 32 bits.
  LATTICEMODEL_INLINE_API inline std::uint32_t NumBeams() const;
  // The largest id ever passed to AddNode; 0 on a new model.
  std::uint32_t NodeSupId() const;
  // The largest id of an accepted beam; 0 on a new model.
  std::uint32_t BeamSupId() const;

  // The smallest beam end radius folded in so far (or set by SetMinRadius); +DBL_MAX initially.
  double GetMinRadius() const;
  // The largest beam end radius folded in so far; -DBL_MAX initially.
  double GetMaxRadius() const;
  // The box of node positions grown by GetMaxRadius() on all six sides. On a new model it is
  // +inf to -inf; with nodes but no beam radius yet it is inverted (+DBL_MAX to -DBL_MAX).
  void GetBoundingBox(double (&oMin)[3], double (&oMax)[3]) const;
  // Sets the minimum radius and raises every node radius and beam end radius below it. Does
  // nothing if minRadius equals the current one; a NaN only replaces the stored minimum.
  void SetMinRadius(double minRadius);

  // Numbers the connected parts by their lowest vertex index and returns their count. The
  // caller owns both new[] arrays: oComponents (NumNodes() entries, the part of each vertex)
  // and oSizes (count entries, the vertices in each part). Prior contents are not released.
  int GetNbConnectedComponents(int*& oComponents, int*& oSizes) const;
  // The count alone.
  int GetNbConnectedComponents() const;

private:
  // Reads the full-width counts, which NumNodes and NumBeams reduce to 32 bits, and makes room
  // for the nodes a stream announces.
  friend class LatticeStreamServices;

  // Takes (x, y, z) into the box's ends. A NaN is taken into both ends: each end is kept only
  // where it compares strictly beyond the coordinate.
  void WidenBox(double x, double y, double z);

  // The graph store: the graph, and behind a pointer the id lookup, the parts of the graph and
  // the sup ids, whose layout is the library's own.
  class LatticeModel {
  public:
    // An empty store: no vertex, no edge, no id, both sup ids 0.
    LatticeModel();
    virtual ~LatticeModel();
    LatticeModel(const LatticeModel&) = delete;
    LatticeModel& operator=(const LatticeModel&) = delete;

    // Adds the beam between the vertices of its two node ids unless they are already joined,
    // and then raises each end node's radius to the beam's radius at that end. A node id that
    // was never added refuses the beam with a line on standard output.
    std::pair<edge_descriptor, bool> AddEdge(const Beam<double>& beam);

    // The component computation behind GetNbConnectedComponents.
    int GetNbConnectedComponents(int*& oComponents, int*& oSizes) const;

    // Declared first, so that destruction releases the id lookup and the parts, then the graph.
    Graph LatticeGraph;
    struct Implementation;
    std::unique_ptr<Implementation> Impl;
  };

  double MinRadius;
  double MaxRadius;
  double BoxMin[3];
  double BoxMax[3];
  LatticeModel Store;
};

// The accessors that walks call once per node or beam are defined here, so that hosts inline
// them as they would the graph's own functions; the library exports them all the same.

inline LatticeNBModel::Node<double>& LatticeNBModel::operator[](const vertex_descriptor& v) {
  assert(v < boost::num_vertices(Store.LatticeGraph));
  return Store.LatticeGraph[v];
}

inline const LatticeNBModel::Node<double>&
LatticeNBModel::operator[](const vertex_descriptor& v) const {
  assert(v < boost::num_vertices(Store.LatticeGraph));
  return Store.LatticeGraph[v];
}

inline LatticeNBModel::Beam<double>& LatticeNBModel::operator[](const edge_descriptor& e) {
  assert(e.get_property() != nullptr);
  return Store.LatticeGraph[e];
}

inline const LatticeNBModel::Beam<double>&
LatticeNBModel::operator[](const edge_descriptor& e) const {
  assert(e.get_property() != nullptr);
  return Store.LatticeGraph[e];
}

inline std::pair<LatticeNBModel::vertex_iterator, LatticeNBModel::vertex_iterator>
LatticeNBModel::GetNodes() const {
  return boost::vertices(Store.LatticeGraph);
}

inline std::pair<std::size_t, std::size_t>
LatticeNBModel::GetNodes(const edge_descriptor& e) const {
  return {boost::source(e, Store.LatticeGraph), boost::target(e, Store.LatticeGraph)};
}

inline std::pair<LatticeNBModel::edge_iterator, LatticeNBModel::edge_iterator>
LatticeNBModel::GetBeams() const {
  return boost::edges(Store.LatticeGraph);
}

inline std::pair<LatticeNBModel::out_edge_iterator, LatticeNBModel::out_edge_iterator>
LatticeNBModel::GetOutEdges(const vertex_descriptor& v) const {
  if (v >= boost::num_vertices(Store.LatticeGraph)) {
    // Built from a value-initialised set iterator so that both ends compare equal and no member
    // is left indeterminate (the iterators' default constructors leave the source vertex unset).
    const out_edge_iterator none(out_edge_iterator::base_type(), v);
    return {none, none};
  }
  return boost::out_edges(v, Store.LatticeGraph);
}

inline std::pair<LatticeNBModel::adjacency_iterator, LatticeNBModel::adjacency_iterator>
LatticeNBModel::GetAdjacentNodes(const vertex_descriptor& v) const {
  if (v >= boost::num_vertices(Store.LatticeGraph)) {
    const adjacency_iterator none(out_edge_iterator(out_edge_iterator::base_type(), v),
                                  &Store.LatticeGraph);
    return {none, none};
  }
  return boost::adjacent_vertices(v, Store.LatticeGraph);
}

inline std::uint32_t LatticeNBModel::NumNodes() const {
  return static_cast<std::uint32_t>(boost::num_vertices(Store.LatticeGraph));
}

inline std::uint32_t LatticeNBModel::NumBeams() const {
  return static_cast<std::uint32_t>(boost::num_edges(Store.LatticeGraph));
}

#endif
