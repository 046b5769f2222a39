// BenchRegistry: registers the benchmarks of one operation under the suite's naming scheme,
// <layout>/<size>/<operation>/<side>/round:<k>. Side "library" is the library's operation,
// "floor" the same work done without the library (a bare graph, memcpy, fwrite), and "paired"
// one benchmark that times both in alternation (see PairedPasses.h). An unpaired operation's
// sides alternate round by round; bench/report.py sets each round's two sides against each
// other.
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

  // How many rounds Add and AddPaired register (1 unless set).
  static void SetRounds(int rounds);

  // Registers the sides of an operation, timed in wall-clock time, for every round. Each body
  // gets the lattice's fixture; the "beams" counter is set from it, and an exception skips the
  // benchmark with its message.
  static void Add(BenchLayout layout, const BenchSize& size, const std::string& operation,
                  const std::vector<Side>& sides);

  // Registers an operation whose body times both sides with PairedPasses::Time, as side
  // "paired", for every round: PairedPasses::Pairs iterations, each reporting the library
  // pass's time as the iteration's time, so that Google Benchmark's own figures (and
  // compare.py's) are the library's.
  static void AddPaired(BenchLayout layout, const BenchSize& size, const std::string& operation,
                        const Body& body);
};

#endif
