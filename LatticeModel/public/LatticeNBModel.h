// LatticeNBModel: a 3-D lattice of nodes joined by straight beams, held as an undirected Boost
// graph. Nodes and beams carry caller-chosen 32-bit ids; each beam has a radius at either end.
//
// Node ids are turned into vertices through a table indexed by id, which grows to
// (id + 1) x 2 entries when an id at or beyond its end arrives. While the nodes' ids run on by
// one from the first node's (first, first + 1, ..., in the order of the AddNode calls, as most
// numberings do) the table is implied and costs nothing. From the first node that breaks the
// run it is stored, up to the largest id added (the entries above it hold 0): 4 bytes per id,
// whatever the node count, plus at most half as much again as room to grow, so ids should be
// small and dense. Every id up to 4294967295 is accepted where memory allows; where it does
// not, AddNode lets the standard allocation exception out.
#ifndef LATTICEMODEL_LATTICENBMODEL_H
#define LATTICEMODEL_LATTICENBMODEL_H

#include "LatticeModelExport.h"
#include "LatticeResult.h"

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/graph_traits.hpp>

// Two axes of the box are widened by one SSE2 instruction each where the target has SSE2.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define LATTICEMODEL_BOX_SSE2 1
#include <emmintrin.h>
#else
#define LATTICEMODEL_BOX_SSE2 0
#endif

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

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

  // Appends a vertex at (x, y, z) under id and returns its index. Never refuses: a repeated id
  // adds another vertex and the id then leads to the newest one. Widens the box of positions.
  LATTICEMODEL_INLINE_API inline vertex_descriptor AddNode(double x, double y, double z,
                                                           std::uint32_t id);

  // Joins the nodes startId and endId with beam beamId. The two radii count in the extreme
  // radii whatever happens next. Returns (new beam, true) on success; (existing beam, false),
  // silently, when the two nodes are already joined; (descriptor with a null beam pointer,
  // false) and a line on standard output when either node id was never added.
  LATTICEMODEL_INLINE_API inline std::pair<edge_descriptor, bool>
  AddBeam(std::uint32_t startId, std::uint32_t endId, std::uint32_t beamId, double startRadius,
          double endRadius);

  // The vertex of the last node added with id; 0 for an id below the id table's end that was
  // never added, the null vertex (size_t)-1 at or beyond the table's end.
  LATTICEMODEL_INLINE_API inline vertex_descriptor GetNodeFromId(std::uint32_t id) const;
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
  // Reads the full-width counts, which NumNodes and NumBeams reduce to 32 bits.
  friend class LatticeStreamServices;

  // Takes (x, y, z) into the box's ends, as selects rather than branches. Written so that a NaN
  // is taken into both ends: each end is kept only where it compares strictly beyond the
  // coordinate, which is what SSE2's minpd and maxpd do with their first operand.
  void WidenBox(double x, double y, double z) {
#if LATTICEMODEL_BOX_SSE2
    const __m128d xy = _mm_set_pd(y, x);
    _mm_storeu_pd(BoxMin, _mm_min_pd(_mm_loadu_pd(BoxMin), xy));
    _mm_storeu_pd(BoxMax, _mm_max_pd(_mm_loadu_pd(BoxMax), xy));
#else
    BoxMin[0] = BoxMin[0] < x ? BoxMin[0] : x;
    BoxMax[0] = BoxMax[0] > x ? BoxMax[0] : x;
    BoxMin[1] = BoxMin[1] < y ? BoxMin[1] : y;
    BoxMax[1] = BoxMax[1] > y ? BoxMax[1] : y;
#endif
    BoxMin[2] = BoxMin[2] < z ? BoxMin[2] : z;
    BoxMax[2] = BoxMax[2] > z ? BoxMax[2] : z;
  }

  // The rare paths of the building calls, kept out of line (and so exported, which a nested
  // class is not on Windows) while the calls themselves are inline.
  // Makes room in the id table for entry id, which does not extend the run of ids: the run's
  // entries are stored if they were implied, the table's length becomes (id + 1) x 2 if id is
  // at or beyond it, and at least entries 0 to id are stored, the new ones 0.
  void GrowIdTable(std::uint32_t id);
  // Where a run's id reaches IdRunCheckpoint: grows the id table's length if id is at or beyond
  // it, closes the run to further ids if it is full, and sets the next checkpoint.
  void PassIdRunCheckpoint(std::uint32_t id);
  // Writes AddBeam's line for a node id that was never added.
  static void ReportUnknownNode();
  // AddBeam for ids whose entries are not plain vertices: an id never added (refused with the
  // line) or a vertex kept in the overflow map.
  std::pair<edge_descriptor, bool> AddBeamRarely(const Beam<double>& beam, std::uint32_t startEntry,
                                                 std::uint32_t endEntry);
  // Enters vertex v, too large for a table entry, under id in the overflow map and returns the
  // entry that sends lookups there.
  std::uint32_t EnterOverflowVertex(std::uint32_t id, vertex_descriptor v);
  // The vertex of an id whose entry is the overflow entry.
  vertex_descriptor OverflowVertex(std::uint32_t id) const;

  // The graph store: the graph, the id lookup, the parts of the graph and the sup ids.
  class LatticeModel {
  public:
    LatticeModel();
    virtual ~LatticeModel();

    // Adds the beam between the two vertices unless they are joined already, and then raises
    // each end node's radius to the beam's radius at that end and joins the ends' parts.
    std::pair<edge_descriptor, bool> AddEdge(const Beam<double>& beam, vertex_descriptor start,
                                             vertex_descriptor end) {
      // Refuses a second edge between the two vertices and hands back the existing one.
      const std::pair<edge_descriptor, bool> result =
          boost::add_edge(start, end, beam, LatticeGraph);
      if (result.second) {
        BeamSupId = beam.Id > BeamSupId ? beam.Id : BeamSupId;
        // Selects, not branches: whether a radius is raised is as random as the radii.
        Node<double>& startNode = LatticeGraph[start];
        startNode.Radius =
            beam.StartRadius > startNode.Radius ? beam.StartRadius : startNode.Radius;
        Node<double>& endNode = LatticeGraph[end];
        endNode.Radius = beam.EndRadius > endNode.Radius ? beam.EndRadius : endNode.Radius;
        JoinParts(start, end);
      }
      return result;
    }

    // The parts of the graph, kept as a union-find forest over the vertices as beams arrive, so
    // that counting them reads one array instead of walking every edge. Each part's root is its
    // lowest vertex and every parent lies at or below its child.
    void JoinParts(vertex_descriptor a, vertex_descriptor b) {
      // Not kept past PartsLimit vertices, where Boost's search counts the parts instead; every
      // vertex below it has its entry.
      if ((a > b ? a : b) >= PartsLimit) {
        return;
      }
      std::uint32_t* parents = Parents.data();
      const std::uint32_t parentA = parents[a];
      const std::uint32_t parentB = parents[b];
      // A common parent makes a common part: in a lattice most beams join a node to the part
      // it is already in, and most nodes hang right under their part's root.
      if (parentA == parentB) {
        return;
      }
      // The roots are searched from the parents already read.
      const std::uint32_t rootA = FindRoot(parents, parentA);
      const std::uint32_t rootB = FindRoot(parents, parentB);
      if (rootA < rootB) {
        parents[rootB] = rootA;
      } else if (rootB < rootA) {
        parents[rootA] = rootB;
      }
    }
    // The root of v's tree, halving the path on the way: each entry passed is pointed at its
    // grandparent, which lies lower still.
    static std::uint32_t FindRoot(std::uint32_t* parents, std::uint32_t v) {
      while (parents[v] != v) {
        parents[v] = parents[parents[v]];
        v = parents[v];
      }
      return v;
    }
    // Makes vertex next (NumVertices, the next one) a part of its own, ahead of its creation: an
    // entry left by a creation that then failed serves the next one.
    void AddPartForNextVertex(vertex_descriptor next) {
      if (Parents.size() == next && next < PartsLimit) {
        Parents.push_back(static_cast<std::uint32_t>(next));
      }
    }

    // The component computation behind GetNbConnectedComponents.
    int GetNbConnectedComponents(int*& oComponents, int*& oSizes) const;
    // Writes the component number of each of the n vertices into components (0 < n <=
    // PartsLimit) and returns the count; the numbers are those of boost::connected_components.
    int NumberComponents(int* components, int n) const;

    // The id table's entry for id: implied inside the run, as stored elsewhere; 0 for every
    // entry not stored, which is the value of each of them, and for an id at or beyond the
    // table's end.
    std::uint32_t IdTableEntry(std::uint32_t id) const {
      // Below the run's first id the difference wraps past its length.
      const std::uint32_t offset = id - IdRunFirst;
      if (offset < IdRunLength) {
        return offset + 1u;
      }
      return id < IdTable.size() ? IdTable[id] : 0;
    }
    // The id table's length once id arrives at or beyond its end. Widened first: (id + 1) * 2
    // does not fit in 32 bits from 0x7FFFFFFF on.
    static std::size_t IdTableLengthFor(std::uint32_t id) {
      return (static_cast<std::size_t>(id) + 1) * 2;
    }
    // Takes the vertex just added under id, the run's next id, into the run.
    void ExtendIdRun(std::uint32_t id) {
      ++IdRunLength;
      IdRunNext = static_cast<std::uint64_t>(id) + 1;
      // Every node so far is in the run, whose ids ascend.
      NodeSupId = id;
    }
    // Appends the vertex (and its part, ahead of it) and returns its index.
    vertex_descriptor AddVertex(const Node<double>& record) {
      const vertex_descriptor v = boost::num_vertices(LatticeGraph);
      AddPartForNextVertex(v);
      // What add_vertex(record, graph) does, without its named-graph path, which draws a false
      // maybe-uninitialized warning from GCC in hosts' optimised builds, and without
      // add_vertex(graph)'s resize by one, which calls out of line for every node.
      LatticeGraph.m_vertices.emplace_back(record);
      return v;
    }
    // The last id of a run from first that fills it: the run stops short of OverflowEntry's
    // vertex. Beyond every 32-bit id from first 2 on, where the ids end first.
    static std::uint64_t FullIdRunLast(std::uint32_t first) {
      return static_cast<std::uint64_t>(first) + (OverflowEntry - 2u);
    }
    // Whether an entry is a vertex index plus one, the common case: one test rules out both an
    // id never added (0, which the subtraction wraps to the top) and OverflowEntry.
    static bool IsPlainEntry(std::uint32_t entry) { return entry - 1u < OverflowEntry - 1u; }
    // The entry of an id whose vertex is kept in OverflowVertices, from the 4294967295th vertex
    // on (vertex index 4294967294, whose index plus one would be this value).
    static constexpr std::uint32_t OverflowEntry = 0xFFFFFFFFu;
    // The largest vertex count for which the parts are kept: numbers fit in an int.
    static constexpr vertex_descriptor PartsLimit = 0x7FFFFFFF;

    // Declared in this order so that destruction releases the table, then the graph.
    Graph LatticeGraph;
    // The id table's first entries, up to at least the largest id added, once the run of ids is
    // broken (empty before); the entries from IdTable.size() to IdTableLength, all 0, are not
    // stored. An entry is 0 for an id never added, which answers what the set of known node ids
    // would without a tree node per id; otherwise it is the vertex index plus one, or
    // OverflowEntry. One load gives both the answer and the vertex.
    std::vector<std::uint32_t> IdTable;
    // The id table's length: ids below it lead to a vertex, the others to the null vertex.
    std::size_t IdTableLength = 0;
    // While the ids run on (IdRunLength > 0), vertex i holds id IdRunFirst + i for all
    // IdRunLength vertices, and the table's entries are implied: id's is id - IdRunFirst + 1
    // inside the run, 0 outside. Once a node breaks the run the entries are stored and
    // IdRunLength is 0 for good.
    std::uint32_t IdRunFirst = 0;
    std::uint32_t IdRunLength = 0;
    // The id that extends the run: AnyRunId before the first node, NoRunId once the run is
    // broken or full, 4294967296 after id 4294967295. The two marks lie beyond all three.
    static constexpr std::uint64_t AnyRunId = (std::uint64_t{1} << 32) + 1;
    static constexpr std::uint64_t NoRunId = AnyRunId + 1;
    std::uint64_t IdRunNext = AnyRunId;
    // The first id of the run at which IdTableLength grows or the run fills: one test per node
    // for both.
    std::uint64_t IdRunCheckpoint = 0;
    // The vertices of ids entered with OverflowEntry; empty below 4294967295 vertices.
    std::unordered_map<std::uint32_t, vertex_descriptor> OverflowVertices;
    // The union-find forest of JoinParts, one entry per vertex up to PartsLimit; an entry at
    // NumVertices may be left by a failed AddNode.
    std::vector<std::uint32_t> Parents;
    std::uint32_t NodeSupId = 0;
    std::uint32_t BeamSupId = 0;
  };

  double MinRadius;
  double MaxRadius;
  double BoxMin[3];
  double BoxMax[3];
  LatticeModel Store;
};

// The building calls and the accessors that walks call once per node or beam are defined here,
// so that hosts inline them as they would the graph's own functions; the library exports them
// all the same.

inline LatticeNBModel::vertex_descriptor LatticeNBModel::AddNode(double x, double y, double z,
                                                                 std::uint32_t id) {
  WidenBox(x, y, z);

  const Node<double> record{x, y, z, 0.0, id};
  if (id == Store.IdRunNext) {
    // The ids run on: the table's entries stay implied.
    const vertex_descriptor v = Store.AddVertex(record);
    Store.ExtendIdRun(id);
    if (id >= Store.IdRunCheckpoint) {
      PassIdRunCheckpoint(id);
    }
    return v;
  }
  if (Store.IdRunNext == LatticeModel::AnyRunId) {
    // The first node starts the run.
    const vertex_descriptor v = Store.AddVertex(record);
    Store.IdRunFirst = id;
    Store.ExtendIdRun(id);
    PassIdRunCheckpoint(id);
    return v;
  }
  // The vertex, and the id entered in the set of known node ids.
  if (Store.IdRunLength != 0 || id >= Store.IdTable.size()) {
    GrowIdTable(id);
  }
  const vertex_descriptor v = Store.AddVertex(record);
  Store.IdTable[id] = v < LatticeModel::OverflowEntry - 1u ? static_cast<std::uint32_t>(v + 1)
                                                           : EnterOverflowVertex(id, v);
  if (id > Store.NodeSupId) {
    Store.NodeSupId = id;
  }
  return v;
}

inline std::pair<LatticeNBModel::edge_descriptor, bool>
LatticeNBModel::AddBeam(std::uint32_t startId, std::uint32_t endId, std::uint32_t beamId,
                        double startRadius, double endRadius) {
  // Folded before anything is tested, so refused beams count too; NaN is never taken (a
  // radius replaces an extreme only where it compares strictly beyond it).
  const double lowerMin = startRadius < MinRadius ? startRadius : MinRadius;
  MinRadius = endRadius < lowerMin ? endRadius : lowerMin;
  const double higherMax = startRadius > MaxRadius ? startRadius : MaxRadius;
  MaxRadius = endRadius > higherMax ? endRadius : higherMax;
  const Beam<double> beam{startId, endId, beamId, startRadius, endRadius};
  // While the ids run on, an id's vertex is its offset in the run (and ids outside it were
  // never added, which the table's entries below report).
  std::uint32_t start = startId - Store.IdRunFirst;
  std::uint32_t end = endId - Store.IdRunFirst;
  if ((start > end ? start : end) >= Store.IdRunLength) {
    const std::uint32_t startEntry = Store.IdTableEntry(startId);
    const std::uint32_t endEntry = Store.IdTableEntry(endId);
    if (!LatticeModel::IsPlainEntry(startEntry) || !LatticeModel::IsPlainEntry(endEntry)) {
      return AddBeamRarely(beam, startEntry, endEntry);
    }
    start = startEntry - 1u;
    end = endEntry - 1u;
  }
  // One call of AddEdge for both paths: with a call on each, GCC kept it out of line.
  return Store.AddEdge(beam, start, end);
}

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

inline LatticeNBModel::vertex_descriptor LatticeNBModel::GetNodeFromId(std::uint32_t id) const {
  if (id >= Store.IdTableLength) {
    return boost::graph_traits<Graph>::null_vertex();
  }
  const std::uint32_t entry = Store.IdTableEntry(id);
  if (LatticeModel::IsPlainEntry(entry)) {
    return entry - 1u;
  }
  // The fill value of ids never added is vertex 0.
  return entry == 0 ? 0 : OverflowVertex(id);
}

inline std::pair<LatticeNBModel::vertex_iterator, LatticeNBModel::vertex_iterator>
LatticeNBModel::GetNodes() const {
  return boost::vertices(Store.LatticeGraph);
}

inline std::pair<std::size_t, std::size_t>
LatticeNBModel::GetNodes(const edge_descriptor& e) const {
  return {e.m_source, e.m_target};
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
