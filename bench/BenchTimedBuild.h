// BenchTimedBuild: times the making of a new structure, once per iteration, in the fixture's
// build arena. Every build starts from the arena's first byte, so the library's and the bare
// graph's builds are laid out alike and each one like the last: under malloc the layout
// depends on the holes earlier iterations left, and the same build varied by a factor of two
// from one round to the next. The arena's pages are touched by an untimed build first, so no
// timed one pays for first touches; what the arena leaves out, on both sides alike, is the
// cost of malloc itself.
#ifndef LATTICEMODEL_BENCH_BENCHTIMEDBUILD_H
#define LATTICEMODEL_BENCH_BENCHTIMEDBUILD_H

#include "BenchFixture.h"
#include "HeapArenaScope.h"

#include <benchmark/benchmark.h>

// make() returns the new structure in a std::unique_ptr, or an empty one on failure (which
// stops the benchmark with that error); its release is not timed.
template <class Make>
void TimeBuildsInArena(benchmark::State& state, BenchFixture& fixture, Make make,
                       const char* failure) {
  HeapArena& arena = fixture.BuildArena();
  arena.Reset();
  {
    HeapArenaScope scope(arena);
    auto warmUp = make();
  }
  for (auto _ : state) {
    state.PauseTiming();
    arena.Reset();
    state.ResumeTiming();
    bool made = false;
    {
      HeapArenaScope scope(arena);
      auto object = make();
      benchmark::ClobberMemory();
      state.PauseTiming();
      made = object != nullptr;
    }
    if (!made) {
      state.SkipWithError(failure);
      break;
    }
    state.ResumeTiming();
  }
}

#endif
