// BenchRegistry: registers one benchmark under the suite's naming scheme,
// <layout>/<size>/<operation>/<side>, where side is "library" for the library's operation and
// "floor" for the same work done without the library (bench/report.py pairs them).
#ifndef LATTICEMODEL_BENCH_BENCHREGISTRY_H
#define LATTICEMODEL_BENCH_BENCHREGISTRY_H

#include "BenchFixture.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

class BenchRegistry {
public:
  using Body = std::function<void(benchmark::State&, BenchFixture&)>;

  // Registers body under that name, timed in wall-clock time. The body gets the lattice's
  // fixture; the "beams" counter is set from it, and an exception skips the benchmark with
  // its message.
  static void Add(BenchLayout layout, const BenchSize& size, const std::string& operation,
                  const std::string& side, Body body);
};

#endif
