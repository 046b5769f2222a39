#include "ModelBenchmarks.h"

#include "BenchBareBuild.h"
#include "BenchBuild.h"
#include "BenchRegistry.h"
#include "BenchTimedBuild.h"
#include "HeapCounter.h"

#include "LatticePatternNBModel.h"

#include <boost/graph/connected_components.hpp>
#include <boost/property_map/property_map.hpp>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Graph = LatticeNBModel::Graph;

// One pass of a reading operation over a built lattice, on one side.
using Pass = std::function<void()>;
// Makes a side's pass over the fixture's lattice.
using PassMaker = Pass (*)(BenchFixture&);

double NanosecondsOf(const Pass& pass) {
  const auto start = std::chrono::steady_clock::now();
  pass();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  const std::size_t half = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(half),
                   values.end());
  const double upper = values[half];
  if (values.size() % 2 != 0) {
    return upper;
  }
  return (*std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(half)) +
          upper) /
         2;
}

// The fewest pairs of passes whose medians a round reports; on the large lattices a pass can
// take a fifth of a second and the timed loop stops after two or three, too few for a median
// that a burst of other work on a shared machine does not sway.
constexpr std::size_t MinPairs = 15;

// Runs a library pass and a floor pass in every iteration, the library's first in every other
// one, and reports the median pass of each side ("library_pass_ns", "floor_pass_ns") and the
// median of the iterations' ratios ("pass_ratio"); pairs are added after the timed loop up to
// MinPairs (their times are the passes' own, as the loop's are). These passes take milliseconds,
// while on a shared machine the speed of the same pass drifts by a quarter over seconds, both
// ways: the two passes of one pair share the drift, two separate runs of a second each do not.
void TimePairedPasses(benchmark::State& state, const Pass& library, const Pass& floor) {
  std::vector<double> libraryNs;
  std::vector<double> floorNs;
  std::vector<double> ratios;
  const auto runPair = [&] {
    const bool libraryFirst = ratios.size() % 2 == 0;
    const double first = NanosecondsOf(libraryFirst ? library : floor);
    const double second = NanosecondsOf(libraryFirst ? floor : library);
    libraryNs.push_back(libraryFirst ? first : second);
    floorNs.push_back(libraryFirst ? second : first);
    ratios.push_back(libraryNs.back() / floorNs.back());
  };
  for (auto _ : state) {
    runPair();
  }
  while (ratios.size() < MinPairs) {
    runPair();
  }
  state.counters["library_pass_ns"] = Median(libraryNs);
  state.counters["floor_pass_ns"] = Median(floorNs);
  state.counters["pass_ratio"] = Median(ratios);
}

// Registers a reading operation as one benchmark per round, of side "paired", whose iterations
// time both sides' passes.
void AddPaired(BenchLayout layout, const BenchSize& size, const std::string& operation,
               PassMaker library, PassMaker floor) {
  BenchRegistry::Add(layout, size, operation,
                     {{"paired", [library, floor](benchmark::State& state, BenchFixture& fixture) {
                         TimePairedPasses(state, library(fixture), floor(fixture));
                       }}});
}

// Times build(object) on a new object per iteration in the build arena, then builds once more
// under malloc with the heap counter on and reports the live heap bytes per beam.
template <class Object, class Build>
void TimeBuilding(benchmark::State& state, BenchFixture& fixture, Build build) {
  TimeBuildsInArena(
      state, fixture,
      [&] {
        std::unique_ptr<Object> object(new Object());
        build(*object);
        return object;
      },
      "building failed");
  HeapCounter::Start();
  std::unique_ptr<Object> object(new Object());
  build(*object);
  const std::ptrdiff_t bytes = HeapCounter::Stop();
  object.reset();
  state.counters["bytes_per_beam"] =
      static_cast<double>(bytes) / static_cast<double>(fixture.NumBeams());
}

void BuildCallsFloor(benchmark::State& state, BenchFixture& fixture) {
  TimeBuilding<Graph>(state, fixture,
                      [&](Graph& graph) { BenchBareBuild::ByCalls(graph, fixture.Lattice()); });
}

void BuildAddPatternLibrary(benchmark::State& state, BenchFixture& fixture) {
  TimeBuilding<LatticePatternNBModel>(state, fixture, [&](LatticePatternNBModel& model) {
    BenchBuild::ByPattern(model, fixture.Cell(), fixture.Lattice());
  });
}

void BuildAddPatternFloor(benchmark::State& state, BenchFixture& fixture) {
  const Graph& pattern = fixture.BarePattern();
  TimeBuilding<Graph>(state, fixture, [&](Graph& graph) {
    BenchBareBuild::ByPattern(graph, pattern, fixture.Lattice());
  });
}

Pass ComponentsLibrary(BenchFixture& fixture) {
  const LatticeNBModel& model = fixture.Library();
  return [&model] {
    int* components = nullptr;
    int* sizes = nullptr;
    benchmark::DoNotOptimize(model.GetNbConnectedComponents(components, sizes));
    benchmark::DoNotOptimize(components[0]);
    delete[] components;
    delete[] sizes;
  };
}

Pass ComponentsFloor(BenchFixture& fixture) {
  const Graph& graph = fixture.Bare();
  return [&graph] {
    std::unique_ptr<int[]> components(new int[boost::num_vertices(graph)]);
    benchmark::DoNotOptimize(boost::connected_components(
        graph, boost::make_iterator_property_map(components.get(),
                                                 boost::get(boost::vertex_index, graph))));
    benchmark::DoNotOptimize(components[0]);
  };
}

// The other of two values than the minimum set now, so that no call is skipped as unchanged
// (the model keeps its minimum from one run of a benchmark to the next, and a skipped call
// would time nothing); the first calls raise the thinner radii, the later ones only compare.
double NextMinRadius(double current) {
  return current == 0.061 ? 0.062 : 0.061;
}

Pass SetMinRadiusLibrary(BenchFixture& fixture) {
  LatticeNBModel& model = fixture.Library();
  return [&model] {
    model.SetMinRadius(NextMinRadius(model.GetMinRadius()));
    benchmark::ClobberMemory();
  };
}

// The same passes as LatticeNBModel::SetMinRadius, written on the bare graph.
Pass SetMinRadiusFloor(BenchFixture& fixture) {
  Graph& graph = fixture.Bare();
  return [&graph, storedMinimum = 0.0]() mutable {
    const double minimum = NextMinRadius(storedMinimum);
    if (minimum == storedMinimum) {
      return;
    }
    storedMinimum = minimum;
    for (std::size_t v = 0, n = boost::num_vertices(graph); v < n; ++v) {
      LatticeNBModel::Node<double>& node = graph[v];
      if (storedMinimum > node.Radius) {
        node.Radius = storedMinimum;
      }
    }
    Graph::edge_iterator edge, edgesEnd;
    for (boost::tie(edge, edgesEnd) = boost::edges(graph); edge != edgesEnd; ++edge) {
      LatticeNBModel::Beam<double>& beam = graph[*edge];
      if (storedMinimum > beam.StartRadius) {
        beam.StartRadius = storedMinimum;
      }
      if (storedMinimum > beam.EndRadius) {
        beam.EndRadius = storedMinimum;
      }
    }
    benchmark::ClobberMemory();
  };
}

// The walks: WalkBeams and WalkOutEdges take the two ends from each descriptor the iterators
// yield, the same code on both sides, so that they time the traversal alone; the *Records
// variants also reach each beam's record, through the model's operator[] (inline, as the
// graph's is) on the library's side and the graph's on the bare side.
template <bool ReadRecords>
Pass WalkBeamsLibrary(BenchFixture& fixture) {
  const LatticeNBModel& model = fixture.Library();
  return [&model] {
    std::size_t sum = 0;
    LatticeNBModel::edge_iterator beam, beamsEnd;
    for (boost::tie(beam, beamsEnd) = model.GetBeams(); beam != beamsEnd; ++beam) {
      const LatticeNBModel::edge_descriptor edge = *beam;
      sum += edge.m_source + edge.m_target;
      if (ReadRecords) {
        sum += model[edge].Id;
      }
    }
    benchmark::DoNotOptimize(sum);
  };
}

template <bool ReadRecords>
Pass WalkBeamsFloor(BenchFixture& fixture) {
  const Graph& graph = fixture.Bare();
  return [&graph] {
    std::size_t sum = 0;
    Graph::edge_iterator beam, beamsEnd;
    for (boost::tie(beam, beamsEnd) = boost::edges(graph); beam != beamsEnd; ++beam) {
      const Graph::edge_descriptor edge = *beam;
      sum += edge.m_source + edge.m_target;
      if (ReadRecords) {
        sum += graph[edge].Id;
      }
    }
    benchmark::DoNotOptimize(sum);
  };
}

template <bool ReadRecords>
Pass WalkOutEdgesLibrary(BenchFixture& fixture) {
  const LatticeNBModel& model = fixture.Library();
  return [&model] {
    std::size_t sum = 0;
    LatticeNBModel::vertex_iterator node, nodesEnd;
    for (boost::tie(node, nodesEnd) = model.GetNodes(); node != nodesEnd; ++node) {
      LatticeNBModel::out_edge_iterator beam, beamsEnd;
      for (boost::tie(beam, beamsEnd) = model.GetOutEdges(*node); beam != beamsEnd; ++beam) {
        const LatticeNBModel::edge_descriptor edge = *beam;
        sum += edge.m_target;
        if (ReadRecords) {
          sum += model[edge].Id;
        }
      }
    }
    benchmark::DoNotOptimize(sum);
  };
}

template <bool ReadRecords>
Pass WalkOutEdgesFloor(BenchFixture& fixture) {
  const Graph& graph = fixture.Bare();
  return [&graph] {
    std::size_t sum = 0;
    Graph::vertex_iterator node, nodesEnd;
    for (boost::tie(node, nodesEnd) = boost::vertices(graph); node != nodesEnd; ++node) {
      Graph::out_edge_iterator beam, beamsEnd;
      for (boost::tie(beam, beamsEnd) = boost::out_edges(*node, graph); beam != beamsEnd; ++beam) {
        const Graph::edge_descriptor edge = *beam;
        sum += edge.m_target;
        if (ReadRecords) {
          sum += graph[edge].Id;
        }
      }
    }
    benchmark::DoNotOptimize(sum);
  };
}

} // namespace

void ModelBenchmarks::BuildCallsLibrary(benchmark::State& state, BenchFixture& fixture) {
  TimeBuilding<LatticeNBModel>(state, fixture, [&](LatticeNBModel& model) {
    BenchBuild::ByCalls(model, fixture.Lattice());
  });
}

void ModelBenchmarks::Register(BenchLayout layout, const BenchSize& size) {
  BenchRegistry::Add(layout, size, "BuildCalls",
                     {{"library", BuildCallsLibrary}, {"floor", BuildCallsFloor}});
  if (layout == BenchLayout::StampedCells) {
    BenchRegistry::Add(layout, size, "BuildAddPattern",
                       {{"library", BuildAddPatternLibrary}, {"floor", BuildAddPatternFloor}});
  }
  AddPaired(layout, size, "Components", ComponentsLibrary, ComponentsFloor);
  AddPaired(layout, size, "SetMinRadius", SetMinRadiusLibrary, SetMinRadiusFloor);
  AddPaired(layout, size, "WalkBeams", WalkBeamsLibrary<false>, WalkBeamsFloor<false>);
  AddPaired(layout, size, "WalkOutEdges", WalkOutEdgesLibrary<false>, WalkOutEdgesFloor<false>);
  AddPaired(layout, size, "WalkBeamRecords", WalkBeamsLibrary<true>, WalkBeamsFloor<true>);
  AddPaired(layout, size, "WalkOutEdgeRecords", WalkOutEdgesLibrary<true>, WalkOutEdgesFloor<true>);
}
