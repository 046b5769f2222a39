#include "BenchRegistry.h"

#include <exception>

namespace {

int Rounds = 1;

} // namespace

void BenchRegistry::SetRounds(int rounds) {
  Rounds = rounds < 1 ? 1 : rounds;
}

void BenchRegistry::Add(BenchLayout layout, const BenchSize& size, const std::string& operation,
                        const std::vector<Side>& sides) {
  for (int round = 0; round < Rounds; ++round) {
    for (const Side& side : sides) {
      const std::string name = std::string(BenchFixture::LayoutName(layout)) + "/" + size.Name +
                               "/" + operation + "/" + side.first +
                               "/round:" + std::to_string(round);
      const Body body = side.second;
      benchmark::RegisterBenchmark(name.c_str(), [layout, size, body](benchmark::State& state) {
        try {
          BenchFixture& fixture = BenchFixture::For(layout, size);
          body(state, fixture);
          state.counters["beams"] = static_cast<double>(fixture.NumBeams());
          // What the two structures are mapped on, for the report to check that it is alike.
          state.counters["library_huge_pages"] = fixture.LibraryHugePageShare();
          state.counters["bare_huge_pages"] = fixture.BareHugePageShare();
        } catch (const std::exception& error) {
          state.SkipWithError(error.what());
        }
      })->UseRealTime();
    }
  }
}
