/*
 * Meshes bcc blocks once per configuration and prints the time, memory, size and volume of the
 * results as rows beside their targets. Print builds a block and hands it to MeshOnce, which puts
 * a clock and a PeakMeter around the meshing and returns a Run with the mesh and its report.
 * Figures for comparison come from a results file read by BaselineOf, and slicing times from an
 * outside program started by SliceSeconds. The memory figures rest on the peak counter of the
 * whole process, so the runs have to follow one another and never overlap.
 */
#include "PrintableRows.h"

#include "LatticeLevelSet.h"
#include "LatticeMeshing.h"
#include "LatticeNBModel.h"
#include "MeshFixtures.h"
#include "StlWriting.h"

#include <malloc.h>
#include <tbb/global_control.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>

namespace {

constexpr double Edge = 10.0;
constexpr double RowRadius = 1.0;

// A joined block of n^3 bcc cells of edge 10, beams of radius 1: 4096 beams for n = 8.
std::unique_ptr<LatticeNBModel> Block(int n) {
  auto block = std::make_unique<LatticeNBModel>();
  // Gives the corners the ids 0 to (n + 1)^3 - 1 without gaps, i running fastest. For n = 3 that
  // is 0 to 63, and the centres below take 64 to 90.
  const auto corner = [n](int i, int j, int k) {
    return static_cast<std::uint32_t>((k * (n + 1) + j) * (n + 1) + i);
  };
  for (int k = 0; k <= n; ++k) {
    for (int j = 0; j <= n; ++j) {
      for (int i = 0; i <= n; ++i) {
        block->AddNode(i * Edge, j * Edge, k * Edge, corner(i, j, k));
      }
    }
  }
  std::uint32_t centre = corner(n, n, n) + 1;
  std::uint32_t beam = 0;
  for (int k = 0; k < n; ++k) {
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < n; ++i, ++centre) {
        block->AddNode((i + 0.5) * Edge, (j + 0.5) * Edge, (k + 0.5) * Edge, centre);
        // Bit 0 of c steps along i, bit 1 along j and bit 2 along k, so the eight values reach the
        // eight corners of the cell: c = 6 goes to (i, j + 1, k + 1).
        for (int c = 0; c < 8; ++c) {
          block->AddBeam(centre, corner(i + (c & 1), j + (c >> 1 & 1), k + (c >> 2 & 1)), beam++,
                         RowRadius, RowRadius);
        }
      }
    }
  }
  return block;
}

double Seconds(const std::chrono::steady_clock::time_point& since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Looks up one line of the process status by its key. The colon belongs to the prefix, so a key
// cannot match a longer one that merely starts the same way. The result is in kilobytes, or -1
// when no such line is found.
long Kilobytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) {
      return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    }
  }
  return -1;
}

// The peak resident size from now on, over the resident size now.
struct PeakMeter {
  PeakMeter() {
    // What earlier runs freed goes back to the system first, or this run would reuse it unseen.
    malloc_trim(0);
    // Lowers the recorded peak to the present resident size. It comes after the trim, so the peak
    // starts from the trimmed size, and before the reading below that serves as the base.
    std::ofstream("/proc/self/clear_refs") << "5";
    Before = Kilobytes("VmRSS");
  }
  // Reads the peak at the moment of the call, so it must be called before any later work that
  // should not count.
  double Bytes() const { return static_cast<double>(Kilobytes("VmHWM") - Before) * 1024.0; }
  // The resident size at construction, in kilobytes; Bytes() converts only the difference.
  long Before;
};

struct Run {
  double Seconds = 0.0;
  double PeakBytes = 0.0;
  LatticeMesh::MeshReport Report;
  // Kept so that the slicer rows can write it out. While a Run is alive its mesh is part of the
  // resident size from which the next PeakMeter starts, and so is not charged to the next run.
  LatticeMesh::SurfaceMesh Mesh;
};

Run MeshOnce(const LatticeNBModel& lattice, const LatticeMesh::MeshSettings& settings) {
  Run run;
  // Made before the clock starts, which leaves the trim and the reset out of the seconds.
  const PeakMeter meter;
  const auto start = std::chrono::steady_clock::now();
  LatticeMesh::MeshResult meshed = LatticeMesh::MeshLattice(lattice, settings);
  // Moved, since a copy would fall within both the timed span and the measured peak.
  run.Mesh = std::move(meshed.Mesh);
  run.Report = std::move(meshed.Report);
  run.Seconds = Seconds(start);
  run.PeakBytes = meter.Bytes();
  return run;
}

// One block's line of unite.mjs's output.
struct Baseline {
  bool Found = false;
  double Seconds = 0.0;
  double Triangles = 0.0;
  double Volume = 0.0;
};

// Picks a number out of a line of JSON by searching for the quoted key and its colon, without
// parsing the rest. The + 3 stands for the two quotes and the colon: for "cells" it skips 5 + 3 =
// 8 characters to reach the value. Blanks may follow the colon but not precede it, and a missing
// key gives nan.
double Field(const std::string& line, const std::string& key) {
  const std::string::size_type at = line.find("\"" + key + "\":");
  return at == std::string::npos ? std::nan("")
                                 : std::strtod(line.c_str() + at + key.size() + 3, nullptr);
}

Baseline BaselineOf(const std::string& path, int cells) {
  Baseline baseline;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    // A line without the key yields nan, which equals nothing, so it is skipped. The whole file is
    // read, and of several lines for the same block the last one wins. A file that cannot be
    // opened leaves Found false.
    if (Field(line, "cells") == cells) {
      baseline.Found = true;
      baseline.Seconds = Field(line, "seconds");
      baseline.Triangles = Field(line, "triangles");
      baseline.Volume = Field(line, "volume");
    }
  }
  return baseline;
}

// The target is printed as text beside the figure and is not checked against it.
void Row(const std::string& name, double figure, const char* target) {
  std::printf("%-58s %12.4g %12s\n", name.c_str(), figure, target);
}

double SliceSeconds(const std::string& slicer, const LatticeMesh::SurfaceMesh& mesh,
                    const std::string& name) {
  const std::string stl = "/tmp/lattice_mesh_bench_" + name + ".stl";
  const std::string gcode = "/tmp/lattice_mesh_bench_" + name + ".gcode";
  {
    // The inner scope closes the file, and so writes out what is still buffered, before the slicer
    // opens it.
    const std::vector<std::uint8_t> bytes = LatticeMesh::BinaryStlBytes(mesh, name);
    std::ofstream file(stl, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  // Started after the STL is written, so the time is that of the slicer's whole process, its
  // start-up included, and not of the export.
  const auto start = std::chrono::steady_clock::now();
  const std::string command = "'" + slicer + "' --datadir /tmp/lattice_mesh_bench_slicer " +
                              "--export-gcode '" + stl + "' --output '" + gcode +
                              "' > /dev/null 2>&1";
  const int status = std::system(command.c_str());
  const double seconds = Seconds(start);
  std::remove(stl.c_str());
  std::remove(gcode.c_str());
  // A slicer that fails or cannot be started gives nan, so its time cannot pass for a quick slice.
  // Both temporary files have been removed by then in either case.
  return status == 0 ? seconds : std::nan("");
}

} // namespace

void PrintableRows::Print(const std::string& manifoldResults, const std::string& slicer) {
  std::printf("\nbcc blocks of cells of edge %g, beams of radius %g, default mesh (voxel %g, "
              "tiles as the memory limit and threads choose), one run each\n",
              Edge, RowRadius, RowRadius / 4.0);
  std::printf("%-58s %12s %12s\n", "row", "figure", "target");
  for (const int cells : {3, 8}) {
    const auto block = Block(cells);
    // The reference for both volume errors below, this library's and the other package's.
    const double exact = MeshFixtures::MonteCarloVolume(*block, 1000000);
    const std::string name =
        std::to_string(cells) + "^3 block, " + std::to_string(block->NumBeams()) + " beams: ";
    const Run ours = MeshOnce(*block, LatticeMesh::MeshSettings());
    Run single;
    {
      // Limits TBB to one thread until the end of this scope, so the later blocks run on all
      // threads again. The result is declared outside to outlive the limit.
      const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
      single = MeshOnce(*block, LatticeMesh::MeshSettings());
    }
    Row(name + "Monte Carlo volume of the union", exact, "");
    Row(name + "seconds, all threads", ours.Seconds, "");
    Row(name + "seconds, 1 thread", single.Seconds, "");
    Row(name + "triangles", static_cast<double>(ours.Report.Triangles), "");
    // Signed, so that a mesh which is too small shows as negative: a volume of 0.995 times the
    // reference gives -0.5.
    Row(name + "volume error %", 100.0 * (ours.Report.Volume / exact - 1.0), "|x| <= 1");
    Row(name + "tiles", static_cast<double>(ours.Report.Tiles), "");
    // The cells share their corner nodes, so the block is one connected solid and more than one
    // shell counts as a failure.
    Row(name + "closed, manifold, one shell",
        ours.Report.Check.IsClosedManifold() && ours.Report.Check.Shells == 1 ? 1.0 : 0.0, "1");
    const Baseline theirs =
        manifoldResults.empty() ? Baseline() : BaselineOf(manifoldResults, cells);
    if (!theirs.Found) {
      std::printf("(no manifold-3d figures for %d^3: run bench/mesh/manifold/unite.mjs)\n", cells);
      // Leaves out just the comparison rows; this library's own figures for the block are already
      // printed, and the next block still runs.
      continue;
    }
    Row(name + "manifold-3d seconds", theirs.Seconds, "");
    Row(name + "manifold-3d triangles", theirs.Triangles, "");
    Row(name + "manifold-3d volume error %", 100.0 * (theirs.Volume / exact - 1.0), "");
    Row(name + "speed-up over manifold-3d, all threads", theirs.Seconds / ours.Seconds, ">= 5");
    Row(name + "speed-up over manifold-3d, 1 thread", theirs.Seconds / single.Seconds, "");
    Row(name + "triangles / manifold-3d's", ours.Report.Triangles / theirs.Triangles, "<= 2");
  }

  // Tiled against the whole field at the same voxel, the tiles within a third of its estimate.
  {
    const auto block = Block(3);
    LatticeMesh::MeshSettings whole;
    whole.Tiled = false;
    const Run untiled = MeshOnce(*block, whole);
    LatticeMesh::MeshSettings bounded;
    // The estimate is made for the voxel size that the untiled settings lead to, then divided by
    // three: 300 MB would give a limit of 100 MB. Changing those settings changes this limit too.
    bounded.MemoryLimit =
        LatticeMesh::LatticeLevelSet::EstimateBytes(
            *block, LatticeMesh::LatticeLevelSet::VoxelSizeFor(*block, whole), whole) /
        3;
    const Run tiled = MeshOnce(*block, bounded);
    const std::string name = "3^3 block, tiled at a third of the whole field's estimate: ";
    Row(name + "seconds / untiled", tiled.Seconds / untiled.Seconds, "<= 1.3");
    Row(name + "peak bytes / limit", tiled.PeakBytes / static_cast<double>(bounded.MemoryLimit),
        "<= 1");
    // Shows how far the untiled run goes beyond the same limit, as a measure of what tiling saves.
    Row(name + "untiled peak bytes / limit",
        untiled.PeakBytes / static_cast<double>(bounded.MemoryLimit), "");
    Row(name + "tiles", static_cast<double>(tiled.Report.Tiles), "");
    Row(name + "limit, MB", static_cast<double>(bounded.MemoryLimit) / 1e6, "");
    Row(name + "volume difference from untiled's, %",
        100.0 * (tiled.Report.Volume / untiled.Report.Volume - 1.0), "|x| <= 0.1");
  }

  // The slicer's time on the extraction alone (the mesh before decimation) against the default.
  if (!slicer.empty()) {
    const auto block = Block(3);
    LatticeMesh::MeshSettings raw;
    raw.MaxError = 0.0;
    raw.Adaptivity = 0.0;
    const Run extracted = MeshOnce(*block, raw);
    const Run light = MeshOnce(*block, LatticeMesh::MeshSettings());
    // The last argument names the temporary files as well as the solid, so the two calls use
    // different names. If either slicing fails, the speed-up is printed as nan.
    const double before = SliceSeconds(slicer, extracted.Mesh, "extracted");
    const double after = SliceSeconds(slicer, light.Mesh, "default");
    Row("3^3 block: slicing seconds, extraction alone", before, "");
    Row("3^3 block: slicing seconds, default mesh", after, "");
    Row("3^3 block: slicing speed-up", before / after, "");
    Row("3^3 block: triangles, extraction / default",
        static_cast<double>(extracted.Report.Triangles) /
            static_cast<double>(light.Report.Triangles),
        ">= 5");
  }
}
