// ModelBenchmarks: building, components, SetMinRadius and the walks, each beside the same work
// on the bare graph.
#ifndef LATTICEMODEL_BENCH_MODELBENCHMARKS_H
#define LATTICEMODEL_BENCH_MODELBENCHMARKS_H

#include "BenchFixture.h"

class ModelBenchmarks {
public:
  // Registers them for one lattice, the building benchmarks first (they need only the node and
  // beam lists, so the fixture's models are not yet held while they run).
  static void Register(BenchLayout layout, const BenchSize& size);
};

#endif
