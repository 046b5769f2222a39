/*
 * Fills boost graphs with lattice nodes and beams in two ways and writes finished graphs out as
 * raw bytes. ByCalls adds the listed nodes and beams one by one, while ByPattern repeats a small
 * pattern graph at each cell offset and renumbers the ids. AppendStream walks the graphs block by
 * block and hands the fields to ByteAppender, which treats the vector's size as its capacity until
 * it is destroyed.
 */
#include "BenchBareBuild.h"

#include <boost/graph/adjacency_list.hpp>

#include <cstring>

namespace {

// Appends values with memcpy behind a write position, growing the vector by doubling as a
// stream that does not know its final length must.
class ByteAppender {
public:
  // Writing starts behind the bytes already present, which are kept.
  explicit ByteAppender(std::vector<std::uint8_t>& bytes) : Bytes(bytes), Used(bytes.size()) {}
  // Cuts off the unused tail left by doubling. Until this runs the vector is longer than its
  // content, so it should not be used while the appender lives.
  ~ByteAppender() { Bytes.resize(Used); }
  // Two appenders on one vector would each keep their own write position and trim the vector to
  // it.
  ByteAppender(const ByteAppender&) = delete;
  ByteAppender& operator=(const ByteAppender&) = delete;

  template <class Value>
  void Append(Value value) {
    if (Bytes.size() - Used < sizeof(Value)) {
      Bytes.resize(Bytes.size() < 64 ? 64 : 2 * Bytes.size());
    }
    std::memcpy(Bytes.data() + Used, &value, sizeof(Value));
    Used += sizeof(Value);
  }

private:
  std::vector<std::uint8_t>& Bytes;
  std::size_t Used;
};

} // namespace

void BenchBareBuild::ByCalls(Graph& graph, const BenchLattice& lattice) {
  // Beams refer to vertices by number, so the nodes go in first. The numbers match positions in
  // lattice.Nodes only if the graph starts out empty.
  for (const BenchNode& node : lattice.Nodes) {
    boost::add_vertex(LatticeNBModel::Node<double>{node.X, node.Y, node.Z, 0.0, node.Id}, graph);
  }
  for (const BenchBeam& beam : lattice.Beams) {
    boost::add_edge(beam.StartVertex, beam.EndVertex,
                    LatticeNBModel::Beam<double>{beam.StartId, beam.EndId, beam.Id,
                                                 beam.StartRadius, beam.EndRadius},
                    graph);
  }
}

void BenchBareBuild::ByPattern(Graph& graph, const Graph& pattern, const BenchLattice& positions) {
  std::uint32_t nodeSupId = 0;
  std::uint32_t beamSupId = 0;
  for (const std::array<double, 3>& offset : positions.CellOffsets) {
    // Both offsets stay fixed for the whole cell while the highest ids rise. With pattern ids 0 to
    // 3, the first cell gets 1 to 4 and the second, with offset 5, gets 5 to 8.
    const std::uint32_t nodeOffset = nodeSupId + 1u;
    const std::uint32_t beamOffset = beamSupId + 1u;
    // Taken before this cell's vertices are added. With four vertices per cell, the pattern edge
    // 0-2 becomes 4-6 in the second cell.
    const std::size_t firstVertex = boost::num_vertices(graph);

    Graph::vertex_iterator vertex, verticesEnd;
    for (boost::tie(vertex, verticesEnd) = boost::vertices(pattern); vertex != verticesEnd;
         ++vertex) {
      const LatticeNBModel::Node<double>& node = pattern[*vertex];
      const std::uint32_t id = node.Id + nodeOffset;
      boost::add_vertex(LatticeNBModel::Node<double>{node.X + offset[0], node.Y + offset[1],
                                                     node.Z + offset[2], 0.0, id},
                        graph);
      // Tracks the maximum, so the pattern's ids need not be in ascending order.
      if (id > nodeSupId) {
        nodeSupId = id;
      }
    }

    Graph::edge_iterator edge, edgesEnd;
    for (boost::tie(edge, edgesEnd) = boost::edges(pattern); edge != edgesEnd; ++edge) {
      const std::size_t source = boost::source(*edge, pattern);
      const std::size_t target = boost::target(*edge, pattern);
      const LatticeNBModel::Beam<double>& beam = pattern[*edge];
      const std::uint32_t id = beam.Id + beamOffset;
      // The end ids are derived from the pattern's nodes, not from the ids stored in the pattern's
      // beam.
      boost::add_edge(firstVertex + source, firstVertex + target,
                      LatticeNBModel::Beam<double>{pattern[source].Id + nodeOffset,
                                                   pattern[target].Id + nodeOffset, id,
                                                   beam.StartRadius, beam.EndRadius},
                      graph);
      if (id > beamSupId) {
        beamSupId = id;
      }
    }
  }
}

void BenchBareBuild::AppendStream(std::vector<std::uint8_t>& bytes, std::uint16_t kind,
                                  const std::vector<const Graph*>& blocks) {
  ByteAppender out(bytes);
  // The explicit type sets the width written; the bare literal would go out as an int.
  out.Append<std::uint16_t>(4202);
  out.Append<std::uint16_t>(kind);
  for (const Graph* graph : blocks) {
    // The two counts precede each block's records, so a reader knows how many nodes and beams
    // follow.
    out.Append(static_cast<std::uint32_t>(boost::num_vertices(*graph)));
    out.Append(static_cast<std::uint32_t>(boost::num_edges(*graph)));
    Graph::vertex_iterator vertex, verticesEnd;
    for (boost::tie(vertex, verticesEnd) = boost::vertices(*graph); vertex != verticesEnd;
         ++vertex) {
      const LatticeNBModel::Node<double>& node = (*graph)[*vertex];
      out.Append(node.Id);
      out.Append(node.X);
      out.Append(node.Y);
      out.Append(node.Z);
    }
    Graph::edge_iterator edge, edgesEnd;
    for (boost::tie(edge, edgesEnd) = boost::edges(*graph); edge != edgesEnd; ++edge) {
      const LatticeNBModel::Beam<double>& beam = (*graph)[*edge];
      out.Append(beam.Id);
      out.Append(beam.StartId);
      out.Append(beam.EndId);
      out.Append(beam.StartRadius);
      out.Append(beam.EndRadius);
    }
  }
}
