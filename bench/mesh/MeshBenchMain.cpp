// The mesh library's rasteriser against the obvious path at the same voxel size, its scaling over
// 1 to 8 threads, and its bytes per active voxel. Prints one table after Google Benchmark's own.
//
//   lattice_mesh_bench [--cells=N] [--manifold=RESULTS.json] [--slicer=PATH] [--printable-only]
//                      [any Google Benchmark flag]
#include "LatticeLevelSet.h"
#include "LatticeMeshing.h"
#include "LatticeNBModel.h"
#include "PrintableRows.h"
#include "TubeUnionBaseline.h"

#include <benchmark/benchmark.h>
#include <openvdb/tools/VolumeToMesh.h>
#include <tbb/global_control.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr double Radius = 0.06;
constexpr double Voxel = Radius / 4.0;
constexpr double HalfWidth = 3.0;
// Read once, when Block() is first called, so main sets it from --cells before that call; a later
// change has no effect on the block.
int Cells = 4;

// A joined block of bcc cells of edge 1, corner nodes shared, every beam of the same radius.
const LatticeNBModel& Block() {
  // Built on the first call and then shared by all the benchmarks and by main. The const reference
  // handed out stays valid until the program ends.
  static const std::unique_ptr<LatticeNBModel> lattice = [] {
    auto block = std::make_unique<LatticeNBModel>();
    const int n = Cells;
    // Numbers the corners with i running fastest, then j, then k. For n = 4 the ids run from 0 to
    // corner(4, 4, 4) = (4 * 5 + 4) * 5 + 4 = 124, with no gaps.
    const auto corner = [n](int i, int j, int k) {
      return static_cast<std::uint32_t>((k * (n + 1) + j) * (n + 1) + i);
    };
    for (int k = 0; k <= n; ++k) {
      for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
          block->AddNode(i, j, k, corner(i, j, k));
        }
      }
    }
    // Centre ids carry on after the last corner, from 125 for n = 4, so the two ranges cannot
    // collide. The innermost loop advances the id once per cell.
    std::uint32_t centre = corner(n, n, n) + 1;
    std::uint32_t beam = 0;
    for (int k = 0; k < n; ++k) {
      for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i, ++centre) {
          block->AddNode(i + 0.5, j + 0.5, k + 0.5, centre);
          // The three low bits of c say whether to step along i, j and k: c = 5 is binary 101 and
          // picks corner (i + 1, j, k + 1). Eight beams a cell make 8 * 4^3 = 512 beams for n = 4.
          // Both ends of a beam are already nodes by the time it is added.
          for (int c = 0; c < 8; ++c) {
            block->AddBeam(centre, corner(i + (c & 1), j + (c >> 1 & 1), k + (c >> 2 & 1)), beam++,
                           Radius, Radius);
          }
        }
      }
    }
    return block;
  }();
  return *lattice;
}

LatticeMesh::MeshSettings Settings() {
  LatticeMesh::MeshSettings settings;
  settings.VoxelSize = Voxel;
  settings.HalfWidth = HalfWidth;
  // The tubes of the other path have no node spheres; a beam's round cone ends in its own.
  settings.NodeSpheres = false;
  return settings;
}

void Rasterise(benchmark::State& state) {
  // The limit holds for as long as this object lives, so it has to stay a named local that
  // outlasts the loop. state.range(0) is the thread count given by Arg below.
  const tbb::global_control threads(tbb::global_control::max_allowed_parallelism,
                                    static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    // The field is made and destroyed within the iteration, so freeing its memory is part of the
    // measured time.
    LatticeMesh::LatticeLevelSet field =
        LatticeMesh::LatticeLevelSet::Rasterise(Block(), Settings());
    benchmark::DoNotOptimize(field.ActiveVoxels());
  }
}

void TubeUnion(benchmark::State& state) {
  const tbb::global_control threads(tbb::global_control::max_allowed_parallelism,
                                    static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    openvdb::FloatGrid::Ptr grid = TubeUnionBaseline::Build(Block(), Voxel, HalfWidth);
    // Using the count as an observed result keeps the compiler from dropping the work that leads
    // to it.
    benchmark::DoNotOptimize(grid->activeVoxelCount());
  }
}

// The whole job as the tool runs it: field, extraction, shells, decimation, checks.
void Mesh(benchmark::State& state) {
  const tbb::global_control threads(tbb::global_control::max_allowed_parallelism,
                                    static_cast<std::size_t>(state.range(0)));
  LatticeMesh::MeshSettings settings = Settings();
  // Settings() leaves the node spheres off, and this job turns them back on. Its solid is
  // therefore not the one that Rasterise and TubeUnion build, and its times are not to be compared
  // with theirs.
  settings.NodeSpheres = true;
  for (auto _ : state) {
    benchmark::DoNotOptimize(LatticeMesh::MeshLattice(Block(), settings));
  }
}

// UseRealTime measures wall time, which is what a job spread over threads should be judged by, and
// ends the name in "/real_time". main looks results up by prefixes such as "Mesh/8/", so removing
// an Arg or renaming a function turns the matching rows into nan.
BENCHMARK(Mesh)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Rasterise)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TubeUnion)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each run's real time per iteration, by name.
class Collector : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median") {
        // The adjusted time is in the unit of the benchmark, so dividing by 1e3 gives seconds only
        // while all of them are registered with kMillisecond.
        Seconds[run.benchmark_name()] = run.GetAdjustedRealTime() / 1e3;
      }
    }
    // Passing the runs on keeps the usual console table.
    ConsoleReporter::ReportRuns(runs);
  }
  // Returns the first entry, in name order, that starts with the given name. Callers end the
  // prefix with a slash so that "Rasterise/1/" could not also match a run with 16 threads. A run
  // left out by a benchmark filter gives nan, which carries through to the printed ratios.
  double Time(const std::string& name) const {
    for (const auto& entry : Seconds) {
      if (entry.first.rfind(name, 0) == 0) {
        return entry.second;
      }
    }
    return std::nan("");
  }
  std::map<std::string, double> Seconds;
};

double MeshedVolume(const openvdb::FloatGrid& grid) {
  std::vector<openvdb::Vec3s> points;
  std::vector<openvdb::Vec4I> quads;
  openvdb::tools::volumeToMesh(grid, points, quads, 0.0);
  double sixfold = 0.0;
  for (const openvdb::Vec4I& q : quads) {
    const openvdb::Vec3d a = points[q[0]], b = points[q[1]], c = points[q[2]], d = points[q[3]];
    // Splits the quad into triangles abc and acd and adds six times the signed volume of the
    // tetrahedron each forms with the origin. For a unit cube with a corner at the origin, the
    // three faces through the origin add 0 and the other three 2 each, so 6 / 6 = 1. The mesh must
    // be closed for the sum to mean a volume.
    sixfold += a.dot(b.cross(c)) + a.dot(c.cross(d));
  }
  // The sign depends only on which way the quads face, so the absolute value serves for either
  // winding.
  return std::fabs(sixfold) / 6.0;
}

long PeakKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) {
      // Skips the six characters of "VmHWM:"; strtol then passes over the blanks and stops at the
      // unit. The figure is in kilobytes, and -1 is returned where the file or the line does not
      // exist.
      return std::strtol(line.c_str() + 6, nullptr, 10);
    }
  }
  return -1;
}

void ResetPeak() {
  // On Linux, writing 5 here sets the peak resident size back to the current one. The temporary
  // stream is closed at the end of the statement, so the reset has been made when the function
  // returns.
  std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace

int main(int argc, char** argv) {
  std::string manifold;
  std::string slicer;
  bool printableOnly = false;
  // Arguments that match nothing here are passed over, since Google Benchmark parses the same list
  // afterwards.
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--cells=", 8) == 0) {
      Cells = std::atoi(argv[i] + 8);
    } else if (std::strncmp(argv[i], "--manifold=", 11) == 0) {
      manifold = argv[i] + 11;
    } else if (std::strncmp(argv[i], "--slicer=", 9) == 0) {
      slicer = argv[i] + 9;
    } else if (std::strcmp(argv[i], "--printable-only") == 0) {
      printableOnly = true;
    }
  }
  if (printableOnly) {
    PrintableRows::Print(manifold, slicer);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  // Building the block here, once Cells is known, keeps its construction out of the timed loops
  // and out of the memory measured next.
  const LatticeNBModel& block = Block();

  // Volumes, voxels and memory, once, outside the timed runs.
  ResetPeak();
  const long before = PeakKilobytes();
  const LatticeMesh::LatticeLevelSet field =
      LatticeMesh::LatticeLevelSet::Rasterise(block, Settings());
  const double ours = field.Extract(0.0).EnclosedVolume();
  // Has to be read before the tube union is built, or that path's memory would count towards the
  // peak of the field and its mesh.
  const long peak = PeakKilobytes();
  const std::uint64_t estimate =
      LatticeMesh::LatticeLevelSet::EstimateBytes(block, Voxel, Settings());
  const double theirs = MeshedVolume(*TubeUnionBaseline::Build(block, Voxel, HalfWidth));

  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();

  const double t1 = collector.Time("Rasterise/1/");
  const double t8 = collector.Time("Rasterise/8/");
  std::printf(
      "\n%d x %d x %d joined bcc cells, %u beams of radius %g, voxel %g, band +-%g voxels\n", Cells,
      Cells, Cells, block.NumBeams(), Radius, Voxel, HalfWidth);
  std::printf("%-44s %12s %12s\n", "row", "figure", "target");
  std::printf("%-44s %12.2f %12s\n", "speed-up over tube meshes, 1 thread",
              collector.Time("TubeUnion/1/") / t1, ">= 3");
  std::printf("%-44s %12.2f %12s\n", "speed-up over tube meshes, 8 threads",
              collector.Time("TubeUnion/8/") / t8, ">= 3");
  std::printf("%-44s %11.3f%% %12s\n", "volume difference (meshed, both paths)",
              100.0 * std::fabs(ours - theirs) / theirs, "<= 0.5%");
  for (int threads : {2, 4, 8}) {
    const double tn = collector.Time("Rasterise/" + std::to_string(threads) + "/");
    // The one-thread time over threads times the time on that many: 8 s on one thread and 2.5 s on
    // four give 8 / (4 * 2.5) = 0.8, where 1 would be perfect scaling.
    std::printf("%-44s %12.2f %12s\n",
                ("parallel efficiency, " + std::to_string(threads) + " threads").c_str(),
                t1 / (threads * tn), ">= 0.6");
  }
  std::printf("%-44s %12.1f %12s\n", "field bytes per active voxel",
              static_cast<double>(field.MemoryBytes()) / static_cast<double>(field.ActiveVoxels()),
              "");
  std::printf(
      "%-44s %12.1f %12s\n", "peak bytes (field + mesh) per active voxel",
      static_cast<double>(peak - before) * 1024.0 / static_cast<double>(field.ActiveVoxels()), "");
  // A ratio of at least 1 means that the estimate covered what the run really took. The kilobytes
  // from /proc become bytes by the factor 1024.
  std::printf("%-44s %12.2f %12s\n", "estimated / peak bytes",
              static_cast<double>(estimate) / (static_cast<double>(peak - before) * 1024.0),
              ">= 1");
  // The whole job's throughput, and how much lighter its mesh is than the extraction's.
  LatticeMesh::MeshSettings whole = Settings();
  whole.NodeSpheres = true;
  // One more run, untimed, supplies the voxel and triangle counts. The same counts are divided by
  // the measured time for each number of threads.
  const LatticeMesh::MeshReport report = LatticeMesh::MeshLattice(block, whole).Report;
  for (int threads : {1, 2, 8}) {
    const double tn = collector.Time("Mesh/" + std::to_string(threads) + "/");
    std::printf("%-44s %12.3g %12s\n",
                ("meshing, voxels per second, " + std::to_string(threads) + " threads").c_str(),
                static_cast<double>(report.ActiveVoxels) / tn, "");
    std::printf("%-44s %12.3g %12s\n",
                ("meshing, triangles per second, " + std::to_string(threads) + " threads").c_str(),
                static_cast<double>(report.Triangles) / tn, "");
  }
  std::printf("%-44s %12.1f %12s\n", "extraction's triangles / written triangles",
              static_cast<double>(field.Extract(0.0).NumTriangles()) /
                  static_cast<double>(report.Triangles),
              ">= 5");
  std::printf("volumes: %.6f (round cones), %.6f (tube meshes); %llu active voxels\n", ours, theirs,
              static_cast<unsigned long long>(field.ActiveVoxels()));
  PrintableRows::Print(manifold, slicer);
  return 0;
}
