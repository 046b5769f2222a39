// BenchBareBuild: the lattices of BenchBuild built directly on a bare graph of the library's
// own graph type, with the same records and in the same order, but without any id table or id
// set: the floor for this graph type. Also the floor for streaming.
#ifndef LATTICEMODEL_BENCH_BENCHBAREBUILD_H
#define LATTICEMODEL_BENCH_BENCHBAREBUILD_H

#include "BenchLattice.h"

#include "LatticeNBModel.h"

#include <cstdint>
#include <vector>

class BenchBareBuild {
public:
  using Graph = LatticeNBModel::Graph;

  // add_vertex and add_edge with the same records as BenchBuild::ByCalls, the edge ends taken
  // as vertex indices.
  static void ByCalls(Graph& graph, const BenchLattice& lattice);

  // What AddPattern adds, stamp by stamp, with the same offsets of ids and positions, read
  // from pattern as AddPattern reads its own: the additions of BenchBuild::ByPattern on a bare
  // graph.
  static void ByPattern(Graph& graph, const Graph& pattern, const BenchLattice& positions);

  // The values a lattice stream holds (tag, kind, then one block per graph: counts, node
  // entries, beam entries), appended one by one with memcpy: the floor for streaming.
  static void AppendStream(std::vector<std::uint8_t>& bytes, std::uint16_t kind,
                           const std::vector<const Graph*>& blocks);
};

#endif
