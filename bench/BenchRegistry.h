// BenchRegistry: registers the benchmarks of one operation under the suite's naming scheme,
// <layout>/<size>/<operation>/<side>/round:<k>, where side is "library" for the library's
// operation and "floor" for the same work done without the library. The sides of one operation
// run in alternation, round after round, so that a change of load on a shared machine falls on
// both alike; bench/report.py sets each round's two sides against each other.
#ifndef LATTICEMODEL_BENCH_BENCHREGISTRY_H
#define LATTICEMODEL_BENCH_BENCHREGISTRY_H

#include "BenchFixture.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class BenchRegistry {
public:
  using Body = std::function<void(benchmark::State&, BenchFixture&)>;
  // A side's name and its body.
  using Side = std::pair<std::string, Body>;

  // How many rounds Add registers (1 unless set).
  static void SetRounds(int rounds);

  // Registers the sides of an operation, timed in wall-clock time, for every round. Each body
  // gets the lattice's fixture; the "beams" counter is set from it, and an exception skips the
  // benchmark with its message.
  static void Add(BenchLayout layout, const BenchSize& size, const std::string& operation,
                  const std::vector<Side>& sides);
};

#endif
