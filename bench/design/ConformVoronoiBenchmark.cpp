// Conformal mapping of about 10^5 hexahedra against generating the same number of box cells,
// and a Voronoi lattice of about 10^5 seeds: times, their ratio, and the process's peak memory.
// Printed as information; run from a Release build:
//
//   design_conform_voronoi_bench [--rounds=N]     N timed rounds of each side (default 3)
#include "BlockGeneration.h"
#include "ConformalMapping.h"
#include "HexMeshMaps.h"
#include "LatticeNBModel.h"
#include "UnitCell.h"
#include "VoronoiGeneration.h"

#include <Interrupter.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

// Uses a monotonic clock, so a change of the system time can't distort a figure. Whatever work
// destroys before it returns is timed too.
double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// On Linux ru_maxrss is in kilobytes, hence the division by 1024. It is a high-water mark that
// doesn't fall when memory is freed, so it has to be read after the last workload to cover them
// all.
double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

} // namespace

int main(int argc, char** argv) {
  int rounds = 3;
  for (int i = 1; i < argc; ++i) {
    // 9 is the length of "--rounds=". atoi gives 0 for text that isn't a number and max lifts that
    // to 1, so both sides run at least once and the 1e300 starting values are replaced.
    if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
      rounds = std::max(1, std::atoi(argv[i] + 9));
    }
  }
  const std::uint32_t n = 46; // 46^3 = 97 336 cells
  const LatticeDesign::UnitCell cell = LatticeDesign::UnitCell::BuiltIn("bcc");
  const LatticeDesign::HexMesh mesh =
      LatticeDesign::HexMeshMaps::Box({0.0, 0.0, 0.0}, {46.0, 46.0, 46.0}, n, n, n);
  LatticeDesign::BlockSettings block;
  block.Cells[0] = block.Cells[1] = block.Cells[2] = n;
  // Starts above any real time so that the first round always wins. The minimum is kept because
  // other load on the machine can only lengthen a round.
  double mapped = 1e300;
  double generated = 1e300;
  std::uint32_t beams[2] = {0, 0};
  for (int round = 0; round < rounds; ++round) {
    // The returned model is a temporary that goes at the end of the statement, so its release
    // falls inside the timing, as it does for the generated block below.
    mapped = std::min(mapped, Seconds([&] {
                        LatticeProgress::Interrupter progress;
                        beams[0] =
                            LatticeDesign::MapConformal(cell, mesh, {}, progress)->NumBeams();
                      }));
    generated = std::min(generated, Seconds([&] {
                           beams[1] = LatticeDesign::GenerateBlock(cell, block)->NumBeams();
                         }));
  }
  std::printf("conformal mapping of %u hexahedra: %.3f s, %u beams\n", n * n * n, mapped, beams[0]);
  std::printf("joined block of as many cells:      %.3f s, %u beams\n", generated, beams[1]);
  std::printf("ratio mapped / generated:           %.2f\n", mapped / generated);

  LatticeDesign::VoronoiSettings settings;
  settings.TargetDensity = 0.1;
  LatticeDesign::VoronoiResult result;
  // Timed once, not as a minimum over rounds. The result is kept outside the lambda because its
  // seeds and beams are printed afterwards.
  const double voronoi = Seconds([&] {
    LatticeProgress::Interrupter progress;
    result = LatticeDesign::VoronoiInBox({0.0, 0.0, 0.0}, {52.0, 52.0, 52.0}, settings, progress);
  });
  std::printf("Voronoi lattice of %llu seeds:     %.3f s, %u beams\n",
              static_cast<unsigned long long>(result.Seeds), voronoi, result.Lattice->NumBeams());
  std::printf("peak memory of the process:         %.0f MB\n", PeakMegabytes());
  return 0;
}
