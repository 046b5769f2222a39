// PairedPasses: times the library's and the floor's passes of one operation in alternation,
// within one benchmark. On a shared machine the speed of the same pass drifts by a quarter over
// seconds, both ways; the two passes of one pair share the drift, while two separate runs of a
// second each do not, so the median of the pairs' ratios holds where the ratio of two runs
// does not.
#ifndef LATTICEMODEL_BENCH_PAIREDPASSES_H
#define LATTICEMODEL_BENCH_PAIREDPASSES_H

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <limits>

class PairedPasses {
public:
  // One pass that returns the nanoseconds of its timed part, or NaN when it failed.
  using TimedPass = std::function<double()>;

  // The pairs a benchmark times (BenchRegistry::AddPaired runs it for as many iterations): on
  // the large lattices a build takes about a second, and fifteen pairs give a median that a
  // burst of other work does not sway.
  static constexpr int Pairs = 15;

  // Times pass() whole.
  static TimedPass Whole(std::function<void()> pass);

  // Times make(), which builds a new structure with the system allocator and returns a smart
  // pointer to it (empty on failure); its release, after the clock stops, is not timed.
  template <class Make>
  static TimedPass Making(Make make) {
    return [make] {
      const auto start = std::chrono::steady_clock::now();
      auto made = make();
      benchmark::ClobberMemory();
      const double nanoseconds = NanosecondsSince(start);
      return made ? nanoseconds : std::numeric_limits<double>::quiet_NaN();
    };
  }

  // Runs one untimed pair (which takes the first touches of memory), then a library pass and a
  // floor pass in every iteration, the library's first in every other one; each iteration's
  // time is its library pass. Reports the median pass of each side ("library_pass_ns",
  // "floor_pass_ns") and the median of the pairs' ratios ("pass_ratio"). A failed pass skips
  // the benchmark with failure; returns whether none failed.
  static bool Time(benchmark::State& state, const TimedPass& library, const TimedPass& floor,
                   const char* failure);

private:
  static double NanosecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
        .count();
  }
};

#endif
