// BenchBuild: the same lattice built two ways, through the library's building calls and
// directly on a bare graph of the library's own graph type, with the same records and in the
// same order, but without any id table or id set: the floor for this graph type.
#ifndef LATTICEMODEL_BENCH_BENCHBUILD_H
#define LATTICEMODEL_BENCH_BENCHBUILD_H

#include "BenchLattice.h"

#include "LatticeNBModel.h"
#include "LatticePatternNBModel.h"

#include <cstdint>
#include <vector>

class BenchBuild {
public:
  using Graph = LatticeNBModel::Graph;

  // AddNode for every node, then AddBeam for every beam, in the lattice's order.
  static void ByCalls(LatticeNBModel& model, const BenchLattice& lattice);
  // add_vertex and add_edge with the same records, the edge ends taken as vertex indices.
  static void BareByCalls(Graph& graph, const BenchLattice& lattice);

  // Fills model's pattern with cell by calls, then AddPattern at every cell offset of
  // positions.
  static void ByPattern(LatticePatternNBModel& model, const BenchLattice& cell,
                        const BenchLattice& positions);
  // What AddPattern adds, stamp by stamp, with the same offsets of ids and positions, read
  // from pattern as AddPattern reads its own: the additions of ByPattern on a bare graph.
  static void BareByPattern(Graph& graph, const Graph& pattern, const BenchLattice& positions);

  // The values a lattice stream holds (tag, kind, then one block per graph: counts, node
  // entries, beam entries), appended one by one with memcpy: the floor for streaming.
  static void AppendStream(std::vector<std::uint8_t>& bytes, std::uint16_t kind,
                           const std::vector<const Graph*>& blocks);
};

#endif
