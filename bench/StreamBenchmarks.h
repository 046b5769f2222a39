// StreamBenchmarks: LatticeStreamServices::Stream and UnStream through a ZURMathStream in
// memory, and the stream's file saving and loading, beside writing the same values with memcpy
// and writing and reading the same bytes whole.
#ifndef LATTICEMODEL_BENCH_STREAMBENCHMARKS_H
#define LATTICEMODEL_BENCH_STREAMBENCHMARKS_H

#include "BenchFixture.h"

class StreamBenchmarks {
public:
  // Registers them for one lattice. UnStream runs against building the same lattice by calls;
  // ReadValues (the stream reads alone) has no floor of its own and bench/report.py sets it
  // against that same building.
  static void Register(BenchLayout layout, const BenchSize& size);
};

#endif
