// PairedPasses: times the library's and the floor's passes of one operation in alternation,
// within one benchmark. On a shared machine the speed of the same pass drifts by a quarter over
// seconds, both ways; the two passes of one pair share the drift, while two separate runs of a
// second each do not, so the median of the pairs' ratios holds where the ratio of two runs
// does not.
#ifndef LATTICEMODEL_BENCH_PAIREDPASSES_H
#define LATTICEMODEL_BENCH_PAIREDPASSES_H

#include "HeapArena.h"
#include "HeapArenaScope.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <limits>

class PairedPasses {
public:
  // One pass that returns the nanoseconds of its timed part, or NaN when it failed.
  using TimedPass = std::function<double()>;

  // The fewest pairs a benchmark reports the medians of: on the large lattices a pass can take
  // a fifth of a second and the timed loop stops after two or three, too few for a median that
  // a burst of other work does not sway.
  static constexpr std::size_t MinPairs = 15;

  // Times pass() whole.
  static TimedPass Whole(std::function<void()> pass);

  // The nanoseconds from start to now.
  static double NanosecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
        .count();
  }

  // Makes a new structure with make() in the arena, from the arena's first byte, so that both
  // sides' structures are laid out alike and each one like the last (under malloc the layout
  // depends on the holes earlier passes left, and the same build varied by a factor of two);
  // times the making, not the release. make() returns a smart pointer, empty on failure.
  //
  // Each timed making follows an untimed one of the same side, so that it finds the caches as
  // a run of one side's builds leaves them, whichever side's pass came before: after the other
  // side's build, whose blocks lie elsewhere in the arena, the stamped lattice's build by calls
  // measured 1.085 to 1.098 times the bare graph's where it measures 1.05 after its own.
  template <class Make>
  static TimedPass MakeInArena(HeapArena& arena, Make make) {
    return [&arena, make] {
      {
        arena.Reset();
        HeapArenaScope scope(arena);
        if (!make()) {
          return std::numeric_limits<double>::quiet_NaN();
        }
      }
      arena.Reset();
      HeapArenaScope scope(arena);
      const auto start = std::chrono::steady_clock::now();
      auto made = make();
      benchmark::ClobberMemory();
      const double nanoseconds = NanosecondsSince(start);
      return made ? nanoseconds : std::numeric_limits<double>::quiet_NaN();
    };
  }

  // Runs one untimed pair (which takes the first touches of memory), then a library pass and a
  // floor pass in every iteration, the library's first in every other one, and more pairs after
  // the loop up to MinPairs. Reports the median pass of each side ("library_pass_ns",
  // "floor_pass_ns") and the median of the pairs' ratios ("pass_ratio"). A failed pass skips
  // the benchmark with failure; returns whether none failed.
  static bool Time(benchmark::State& state, const TimedPass& library, const TimedPass& floor,
                   const char* failure);
};

#endif
