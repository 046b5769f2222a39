/*
 * Turns operations into named Google Benchmark entries, one per side and round. Registration
 * builds no lattice: the fixture is fetched when the entry runs, ahead of the body. The round
 * count is read while registering, so SetRounds() affects only later Add() and AddPaired() calls.
 */
#include "BenchRegistry.h"

#include "PairedPasses.h"

#include <exception>

namespace {

int Rounds = 1;

benchmark::internal::Benchmark* Register(BenchLayout layout, const BenchSize& size,
                                         const std::string& operation, const std::string& side,
                                         int round, const BenchRegistry::Body& body) {
  const std::string name = std::string(BenchFixture::LayoutName(layout)) + "/" + size.Name + "/" +
                           operation + "/" + side + "/round:" + std::to_string(round);
  // Captured by value because the entry runs after this function has returned. The copied size
  // still points at the caller's Name, which must outlive the run.
  return benchmark::RegisterBenchmark(name.c_str(), [layout, size, body](benchmark::State& state) {
    try {
      BenchFixture& fixture = BenchFixture::For(layout, size);
      body(state, fixture);
      state.counters["beams"] = static_cast<double>(fixture.NumBeams());
    } catch (const std::exception& error) {
      state.SkipWithError(error.what());
    }
  });
}

} // namespace

void BenchRegistry::SetRounds(int rounds) {
  Rounds = rounds < 1 ? 1 : rounds;
}

void BenchRegistry::Add(BenchLayout layout, const BenchSize& size, const std::string& operation,
                        const std::vector<Side>& sides) {
  for (int round = 0; round < Rounds; ++round) {
    // Sides form the inner loop, so two sides register as A, B, A, B rather than A, A, B, B.
    for (const Side& side : sides) {
      Register(layout, size, operation, side.first, round, side.second)->UseRealTime();
    }
  }
}

void BenchRegistry::AddPaired(BenchLayout layout, const BenchSize& size,
                              const std::string& operation, const Body& body) {
  for (int round = 0; round < Rounds; ++round) {
    Register(layout, size, operation, "paired", round, body)
        ->UseManualTime()
        ->Iterations(PairedPasses::Pairs);
  }
}
