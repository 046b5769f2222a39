#include "ModelBenchmarks.h"

#include "BenchBareBuild.h"
#include "BenchBuild.h"
#include "BenchRegistry.h"
#include "HeapUsage.h"
#include "PairedPasses.h"

#include "LatticePatternNBModel.h"

#include <boost/graph/connected_components.hpp>
#include <boost/property_map/property_map.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace {

using Graph = LatticeNBModel::Graph;

// One pass of a reading operation over a built lattice, on one side.
using Pass = std::function<void()>;
// Makes a side's pass over the fixture's lattice.
using PassMaker = Pass (*)(BenchFixture&);

// Registers a reading operation as one paired benchmark per round that times both sides'
// passes in alternation.
void AddPaired(BenchLayout layout, const BenchSize& size, const std::string& operation,
               PassMaker library, PassMaker floor) {
  BenchRegistry::AddPaired(
      layout, size, operation, [library, floor](benchmark::State& state, BenchFixture& fixture) {
        PairedPasses::Time(state, PairedPasses::Whole(library(fixture)),
                           PairedPasses::Whole(floor(fixture)), "a pass failed");
      });
}

// The heap bytes per beam that what make() returns holds while it lives, by the allocator's
// own statistics, in a pass of its own after the timed ones.
template <class Make>
double HeapBytesPerBeam(const BenchFixture& fixture, Make make) {
  const std::size_t before = HeapUsage::InUse();
  auto made = make();
  const std::size_t after = HeapUsage::InUse();
  made.reset();
  return (static_cast<double>(after) - static_cast<double>(before)) /
         static_cast<double>(fixture.NumBeams());
}

// Times the two sides' builds in alternation, then reports each side's heap bytes per beam
// ("library_bytes_per_beam", "floor_bytes_per_beam") where the heap can be read.
template <class MakeLibrary, class MakeFloor>
void TimeBuilding(benchmark::State& state, BenchFixture& fixture, MakeLibrary library,
                  MakeFloor floor) {
  if (PairedPasses::Time(state, PairedPasses::Making(library), PairedPasses::Making(floor),
                         "building failed") &&
      HeapUsage::Available()) {
    state.counters["library_bytes_per_beam"] = HeapBytesPerBeam(fixture, library);
    state.counters["floor_bytes_per_beam"] = HeapBytesPerBeam(fixture, floor);
  }
}

void BuildCalls(benchmark::State& state, BenchFixture& fixture) {
  const BenchLattice& lattice = fixture.Lattice();
  TimeBuilding(
      state, fixture,
      [&lattice] {
        std::unique_ptr<LatticeNBModel> model(new LatticeNBModel());
        BenchBuild::ByCalls(*model, lattice);
        return model;
      },
      [&lattice] {
        std::unique_ptr<Graph> graph(new Graph());
        BenchBareBuild::ByCalls(*graph, lattice);
        return graph;
      });
}

void BuildAddPattern(benchmark::State& state, BenchFixture& fixture) {
  const BenchLattice& cell = fixture.Cell();
  const BenchLattice& lattice = fixture.Lattice();
  const Graph& pattern = fixture.BarePattern();
  TimeBuilding(
      state, fixture,
      [&cell, &lattice] {
        std::unique_ptr<LatticePatternNBModel> model(new LatticePatternNBModel());
        BenchBuild::ByPattern(*model, cell, lattice);
        return model;
      },
      [&pattern, &lattice] {
        std::unique_ptr<Graph> graph(new Graph());
        BenchBareBuild::ByPattern(*graph, pattern, lattice);
        return graph;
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

void ModelBenchmarks::Register(BenchLayout layout, const BenchSize& size) {
  BenchRegistry::AddPaired(layout, size, "BuildCalls", BuildCalls);
  if (layout == BenchLayout::StampedCells) {
    BenchRegistry::AddPaired(layout, size, "BuildAddPattern", BuildAddPattern);
  }
  AddPaired(layout, size, "Components", ComponentsLibrary, ComponentsFloor);
  AddPaired(layout, size, "SetMinRadius", SetMinRadiusLibrary, SetMinRadiusFloor);
  AddPaired(layout, size, "WalkBeams", WalkBeamsLibrary<false>, WalkBeamsFloor<false>);
  AddPaired(layout, size, "WalkOutEdges", WalkOutEdgesLibrary<false>, WalkOutEdgesFloor<false>);
  AddPaired(layout, size, "WalkBeamRecords", WalkBeamsLibrary<true>, WalkBeamsFloor<true>);
  AddPaired(layout, size, "WalkOutEdgeRecords", WalkOutEdgesLibrary<true>, WalkOutEdgesFloor<true>);
}
