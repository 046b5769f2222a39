#include "ModelBenchmarks.h"

#include "BenchBareBuild.h"
#include "BenchBuild.h"
#include "BenchRegistry.h"
#include "BenchTimedBuild.h"
#include "HeapCounter.h"

#include "LatticePatternNBModel.h"

#include <boost/graph/connected_components.hpp>
#include <boost/property_map/property_map.hpp>

#include <chrono>
#include <limits>
#include <memory>

namespace {

using Graph = LatticeNBModel::Graph;

// Runs pass() once per iteration and reports the fastest pass beside the mean, as the counter
// "fastest_pass_ns" (bench/report.py prefers it). These passes take milliseconds, and on a
// shared machine a neighbour's burst lengthens some of them by a tenth or more; the fastest of
// hundreds is the pass that nothing interrupted, on both sides alike.
template <class Pass>
void TimePasses(benchmark::State& state, Pass pass) {
  double fastest = std::numeric_limits<double>::infinity();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    pass();
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    fastest = took.count() < fastest ? took.count() : fastest;
  }
  state.counters["fastest_pass_ns"] = fastest;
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

void ComponentsLibrary(benchmark::State& state, BenchFixture& fixture) {
  const LatticeNBModel& model = fixture.Library();
  TimePasses(state, [&] {
    int* components = nullptr;
    int* sizes = nullptr;
    benchmark::DoNotOptimize(model.GetNbConnectedComponents(components, sizes));
    benchmark::DoNotOptimize(components[0]);
    delete[] components;
    delete[] sizes;
  });
}

void ComponentsFloor(benchmark::State& state, BenchFixture& fixture) {
  const Graph& graph = fixture.Bare();
  TimePasses(state, [&] {
    std::unique_ptr<int[]> components(new int[boost::num_vertices(graph)]);
    benchmark::DoNotOptimize(boost::connected_components(
        graph, boost::make_iterator_property_map(components.get(),
                                                 boost::get(boost::vertex_index, graph))));
    benchmark::DoNotOptimize(components[0]);
  });
}

// Alternates between two values, so that no call is skipped as unchanged; the first calls
// raise the thinner radii, the later ones only compare.
double MinRadiusOfIteration(std::int64_t iteration) {
  return iteration % 2 == 0 ? 0.061 : 0.062;
}

void SetMinRadiusLibrary(benchmark::State& state, BenchFixture& fixture) {
  LatticeNBModel& model = fixture.Library();
  std::int64_t iteration = 0;
  TimePasses(state, [&] {
    model.SetMinRadius(MinRadiusOfIteration(iteration++));
    benchmark::ClobberMemory();
  });
}

// The same passes as LatticeNBModel::SetMinRadius, written on the bare graph.
void SetMinRadiusFloor(benchmark::State& state, BenchFixture& fixture) {
  Graph& graph = fixture.Bare();
  double storedMinimum = 0.0;
  std::int64_t iteration = 0;
  TimePasses(state, [&] {
    const double minimum = MinRadiusOfIteration(iteration++);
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
  });
}

// The walks: WalkBeams and WalkOutEdges take the two ends from each descriptor the iterators
// yield, the same code on both sides, so that they time the traversal alone; the *Records
// variants also reach each beam's record, through the model's operator[] (inline, as the
// graph's is) on the library's side and the graph's on the bare side.
template <bool ReadRecords>
void WalkBeamsLibrary(benchmark::State& state, BenchFixture& fixture) {
  const LatticeNBModel& model = fixture.Library();
  TimePasses(state, [&] {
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
  });
}

template <bool ReadRecords>
void WalkBeamsFloor(benchmark::State& state, BenchFixture& fixture) {
  const Graph& graph = fixture.Bare();
  TimePasses(state, [&] {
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
  });
}

template <bool ReadRecords>
void WalkOutEdgesLibrary(benchmark::State& state, BenchFixture& fixture) {
  const LatticeNBModel& model = fixture.Library();
  TimePasses(state, [&] {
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
  });
}

template <bool ReadRecords>
void WalkOutEdgesFloor(benchmark::State& state, BenchFixture& fixture) {
  const Graph& graph = fixture.Bare();
  TimePasses(state, [&] {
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
  });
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
  BenchRegistry::Add(layout, size, "Components",
                     {{"library", ComponentsLibrary}, {"floor", ComponentsFloor}});
  BenchRegistry::Add(layout, size, "SetMinRadius",
                     {{"library", SetMinRadiusLibrary}, {"floor", SetMinRadiusFloor}});
  BenchRegistry::Add(layout, size, "WalkBeams",
                     {{"library", WalkBeamsLibrary<false>}, {"floor", WalkBeamsFloor<false>}});
  BenchRegistry::Add(
      layout, size, "WalkOutEdges",
      {{"library", WalkOutEdgesLibrary<false>}, {"floor", WalkOutEdgesFloor<false>}});
  BenchRegistry::Add(layout, size, "WalkBeamRecords",
                     {{"library", WalkBeamsLibrary<true>}, {"floor", WalkBeamsFloor<true>}});
  BenchRegistry::Add(layout, size, "WalkOutEdgeRecords",
                     {{"library", WalkOutEdgesLibrary<true>}, {"floor", WalkOutEdgesFloor<true>}});
}
