// Joined generation against building the same lattice node by node and beam by beam, and
// welding a stamped block against stamping it; medium (about 370 thousand beams) and large
// (about 3 million) bcc blocks. Prints the timings, then the ratio of each pair, measured again
// in alternating passes: on a shared machine speed drifts by tens of percent over seconds, and
// the two passes of a pair, run back to back, share the drift where two benchmarks run a minute
// apart do not.
#include "BlockGeneration.h"
#include "LatticeNBModel.h"
#include "LatticePatternNBModel.h"
#include "LatticeWelding.h"
#include "UnitCell.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using LatticeDesign::BlockCounts;
using LatticeDesign::BlockSettings;
using LatticeDesign::CheckBlock;
using LatticeDesign::CountBlock;
using LatticeDesign::GenerateBlock;
using LatticeDesign::UnitCell;

// bcc cells per edge: 36^3 x 8 = 373 248 beams, 72^3 x 8 = 2 985 984 beams.
constexpr int Medium = 36;
constexpr int Large = 72;

BlockSettings BlockOf(int cells) {
  BlockSettings settings;
  settings.Cells[0] = settings.Cells[1] = settings.Cells[2] = static_cast<std::uint32_t>(cells);
  return settings;
}

// The joined block's nodes and beams as plain arrays, for the node-by-node build.
struct BlockArrays {
  std::vector<LatticeNBModel::Node<double>> Nodes;
  std::vector<LatticeNBModel::Beam<double>> Beams;
};

const BlockArrays& ArraysOf(int cells) {
  static std::map<int, BlockArrays> cache;
  BlockArrays& arrays = cache[cells];
  if (arrays.Nodes.empty()) {
    const auto lattice = GenerateBlock(UnitCell::BuiltIn("bcc"), BlockOf(cells));
    for (auto [v, end] = lattice->GetNodes(); v != end; ++v) {
      arrays.Nodes.push_back((*lattice)[*v]);
    }
    for (auto [e, end] = lattice->GetBeams(); e != end; ++e) {
      arrays.Beams.push_back((*lattice)[*e]);
    }
  }
  return arrays;
}

std::unique_ptr<LatticePatternNBModel> Stamp(int cells) {
  const UnitCell cell = UnitCell::BuiltIn("bcc");
  auto lattice = std::make_unique<LatticePatternNBModel>();
  std::uint32_t id = 0;
  for (const UnitCell::Node& node : cell.Nodes()) {
    lattice->GetPattern().AddNode(node.Position[0] / 2.0, node.Position[1] / 2.0,
                                  node.Position[2] / 2.0, id++);
  }
  id = 0;
  for (const UnitCell::Beam& beam : cell.Beams()) {
    lattice->GetPattern().AddBeam(beam.Start, beam.End, id++, 0.05, 0.05);
  }
  for (int z = 0; z < cells; ++z) {
    for (int y = 0; y < cells; ++y) {
      for (int x = 0; x < cells; ++x) {
        lattice->AddPattern(x, y, z);
      }
    }
  }
  return lattice;
}

// Each pass's model is released outside the timing: both sides of a pair build, neither frees.
template <class Build>
void TimeBuilds(benchmark::State& state, Build build) {
  for (auto _ : state) {
    auto lattice = build();
    benchmark::DoNotOptimize(lattice.get());
    state.PauseTiming();
    lattice.reset();
    state.ResumeTiming();
  }
}

void JoinedGeneration(benchmark::State& state) {
  const int cells = static_cast<int>(state.range(0));
  const UnitCell cell = UnitCell::BuiltIn("bcc");
  TimeBuilds(state, [&] { return GenerateBlock(cell, BlockOf(cells)); });
}

void NodeByNodeBuild(benchmark::State& state) {
  const BlockArrays& arrays = ArraysOf(static_cast<int>(state.range(0)));
  TimeBuilds(state, [&] {
    auto lattice = std::make_unique<LatticeNBModel>();
    for (const auto& node : arrays.Nodes) {
      lattice->AddNode(node.X, node.Y, node.Z, node.Id);
    }
    for (const auto& beam : arrays.Beams) {
      lattice->AddBeam(beam.StartId, beam.EndId, beam.Id, beam.StartRadius, beam.EndRadius);
    }
    return lattice;
  });
}

void StampedBuild(benchmark::State& state) {
  const int cells = static_cast<int>(state.range(0));
  TimeBuilds(state, [&] { return Stamp(cells); });
}

void WeldStamped(benchmark::State& state) {
  const auto stamped = Stamp(static_cast<int>(state.range(0)));
  TimeBuilds(state, [&] { return LatticeDesign::WeldLattice(*stamped, 1e-9).Lattice; });
}

// Distinct nodes uniformly in a cube a fifth of the tolerance wide: every pair is within it, so
// a search that tests each node against all those before it is quadratic. Against the same
// count spread far apart (no pair within it), the ratio shows the work per node stays bounded.
std::unique_ptr<LatticeNBModel> Scatter(int nodes, double spread) {
  auto lattice = std::make_unique<LatticeNBModel>();
  std::uint64_t state = 88172645463325252ull;
  const auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<double>(state >> 11) / static_cast<double>(1ull << 53);
  };
  for (int v = 0; v < nodes; ++v) {
    lattice->AddNode(next() * spread, next() * spread, next() * spread,
                     static_cast<std::uint32_t>(v));
  }
  return lattice;
}

void WeldDenseCluster(benchmark::State& state) {
  const auto cluster = Scatter(static_cast<int>(state.range(0)), 0.2);
  TimeBuilds(state, [&] { return LatticeDesign::WeldLattice(*cluster, 1.0).Lattice; });
}

void WeldSpreadNodes(benchmark::State& state) {
  const auto spread = Scatter(static_cast<int>(state.range(0)), 1e4);
  TimeBuilds(state, [&] { return LatticeDesign::WeldLattice(*spread, 1.0).Lattice; });
}

BENCHMARK(WeldDenseCluster)->Arg(80000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(WeldSpreadNodes)->Arg(80000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(JoinedGeneration)
    ->Arg(Medium)
    ->Arg(Large)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(NodeByNodeBuild)
    ->Arg(Medium)
    ->Arg(Large)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(StampedBuild)
    ->Arg(Medium)
    ->Arg(Large)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(WeldStamped)
    ->Arg(Medium)
    ->Arg(Large)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Keeps each benchmark's median real and CPU time per iteration over its repetitions (a shared
// machine's speed drifts; the median of five is steadier than any one) as it prints the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" &&
          run.iterations > 0) {
        CpuSeconds[run.run_name.function_name + "/" + run.run_name.args] =
            run.cpu_accumulated_time / static_cast<double>(run.iterations);
        Seconds[run.run_name.function_name + "/" + run.run_name.args] =
            run.real_accumulated_time / static_cast<double>(run.iterations);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> Seconds;
  std::map<std::string, double> CpuSeconds;
};

// Seconds one call of work takes, its result released outside the timing.
template <class Build>
double SecondsOf(Build build) {
  const auto start = std::chrono::steady_clock::now();
  auto lattice = build();
  const auto stop = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(lattice.get());
  return std::chrono::duration<double>(stop - start).count();
}

// The median over rounds of (numerator's time / denominator's time), the two run back to back
// in each round, after one untimed pass of each.
double PairedRatio(const std::function<double()>& numerator,
                   const std::function<double()>& denominator, int rounds) {
  numerator();
  denominator();
  std::vector<double> ratios;
  for (int round = 0; round < rounds; ++round) {
    const double top = numerator();
    const double bottom = denominator();
    ratios.push_back(top / bottom);
  }
  std::sort(ratios.begin(), ratios.end());
  return ratios[ratios.size() / 2];
}

void PrintPairedRatios() {
  const UnitCell cell = UnitCell::BuiltIn("bcc");
  for (int cells : {Medium, Large}) {
    const int rounds = cells == Large ? 5 : 11;
    const BlockArrays& arrays = ArraysOf(cells);
    const auto joined = [&] {
      return SecondsOf([&] { return GenerateBlock(cell, BlockOf(cells)); });
    };
    const auto byCalls = [&] {
      return SecondsOf([&] {
        auto lattice = std::make_unique<LatticeNBModel>();
        for (const auto& node : arrays.Nodes) {
          lattice->AddNode(node.X, node.Y, node.Z, node.Id);
        }
        for (const auto& beam : arrays.Beams) {
          lattice->AddBeam(beam.StartId, beam.EndId, beam.Id, beam.StartRadius, beam.EndRadius);
        }
        return lattice;
      });
    };
    const double generation = PairedRatio(joined, byCalls, rounds);
    std::printf("paired, joined generation / node-by-node build, %2d^3 bcc cells: %.2f x "
                "(target <= 1.3 x)%s\n",
                cells, generation, generation <= 1.3 ? "" : "  ABOVE TARGET");
    const auto stamped = Stamp(cells);
    const auto weld = [&] {
      return SecondsOf([&] { return LatticeDesign::WeldLattice(*stamped, 1e-9).Lattice; });
    };
    const auto stamp = [&] { return SecondsOf([&] { return Stamp(cells); }); };
    const double welding = PairedRatio(weld, stamp, rounds);
    std::printf("paired, weld of a stamped block / stamping it,  %2d^3 bcc cells: %.2f x "
                "(target <= 2.0 x)%s\n",
                cells, welding, welding <= 2.0 ? "" : "  ABOVE TARGET");
  }
}

void PrintRatio(const RatioReporter& reporter, const char* what, const std::string& numerator,
                const std::string& denominator, double target) {
  for (int cells : {Medium, Large}) {
    const std::string suffix = "/" + std::to_string(cells);
    const auto top = reporter.Seconds.find(numerator + suffix);
    const auto bottom = reporter.Seconds.find(denominator + suffix);
    if (top == reporter.Seconds.end() || bottom == reporter.Seconds.end()) {
      continue;
    }
    const double ratio = top->second / bottom->second;
    const double cpuRatio =
        reporter.CpuSeconds.at(numerator + suffix) / reporter.CpuSeconds.at(denominator + suffix);
    std::printf("%-40s %2d^3 bcc cells: %.2f x real, %.2f x CPU (target <= %.1f x)%s\n", what,
                cells, ratio, cpuRatio, target, ratio <= target ? "" : "  ABOVE TARGET");
  }
}

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  PrintRatio(reporter, "joined generation / node-by-node build", "JoinedGeneration",
             "NodeByNodeBuild", 1.3);
  PrintRatio(reporter, "weld of a stamped block / stamping it", "WeldStamped", "StampedBuild", 2.0);
  std::printf("\n");
  PrintPairedRatios();
  benchmark::Shutdown();
  return 0;
}
