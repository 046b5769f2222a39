#include "BenchRegistry.h"

#include <exception>

void BenchRegistry::Add(BenchLayout layout, const BenchSize& size, const std::string& operation,
                        const std::string& side, Body body) {
  const std::string name = std::string(BenchFixture::LayoutName(layout)) + "/" + size.Name + "/" +
                           operation + "/" + side;
  benchmark::RegisterBenchmark(name.c_str(), [layout, size, body](benchmark::State& state) {
    try {
      BenchFixture& fixture = BenchFixture::For(layout, size);
      body(state, fixture);
      state.counters["beams"] = static_cast<double>(fixture.NumBeams());
    } catch (const std::exception& error) {
      state.SkipWithError(error.what());
    }
  })->UseRealTime();
}
