// The printability check on one core: a joined block of bcc cells (50^3 cells, a million beams,
// by default) checked against every graph rule, timed over several rounds. Prints the median
// rate in beams per second and its ratio to the target of 10^6 beams per second (at least 1).
//
//   check_bench [--cells=N] [--rounds=N]
#include "BlockGeneration.h"
#include "LatticeChecker.h"
#include "LatticeNBModel.h"
#include "UnitCell.h"

#include "Interrupter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  unsigned cells = 50;
  int rounds = 5;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--cells=", 8) == 0) {
      cells = static_cast<unsigned>(std::strtoul(argv[i] + 8, nullptr, 10));
    } else if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
      rounds = std::atoi(argv[i] + 9);
    } else {
      std::fprintf(stderr, "usage: check_bench [--cells=N] [--rounds=N]\n");
      return 2;
    }
  }
  if (cells == 0 || rounds <= 0) {
    std::fprintf(stderr, "check_bench: --cells and --rounds must be positive\n");
    return 2;
  }
  LatticeDesign::BlockSettings settings;
  settings.Cells[0] = settings.Cells[1] = settings.Cells[2] = cells;
  settings.CellSize[0] = settings.CellSize[1] = settings.CellSize[2] = 2.0;
  // Thin enough at the bottom for the thin-strut rule to flag a share of the beams.
  settings.NodeRadius = [](double, double, double z) { return 0.12 + 0.001 * z; };
  const auto lattice =
      LatticeDesign::GenerateBlock(LatticeDesign::UnitCell::BuiltIn("bcc"), settings);

  LatticeCheck::PrinterProfile profile;
  profile.Name = "bench";
  profile.MinStrutDiameter = 0.3;
  profile.MinStrutAngleDegrees = 35.0;
  profile.MaxUnsupportedSpan = 1.0;
  profile.MinBeamLength = 0.3;
  profile.MaxNodeRatio = 3.0;
  profile.Compensation = {{0.0, 0.15}, {45.0, 0.06}, {90.0, 0.02}};

  std::vector<double> seconds;
  std::uint64_t flagged = 0;
  for (int round = 0; round < rounds; ++round) {
    LatticeProgress::Interrupter progress;
    const auto start = std::chrono::steady_clock::now();
    const LatticeCheck::CheckResult result =
        LatticeCheck::CheckLattice(*lattice, profile, {}, progress);
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    flagged = result.Counts[0];
  }
  std::sort(seconds.begin(), seconds.end());
  const double median = seconds[seconds.size() / 2];
  const double rate = lattice->NumBeams() / median;
  std::printf(
      "check: %u nodes, %u beams (%llu thin), median of %d rounds %.3f s (fastest %.3f s)\n",
      lattice->NumNodes(), lattice->NumBeams(), static_cast<unsigned long long>(flagged), rounds,
      median, seconds.front());
  std::printf("check: %.3g beams per second; ratio to the target of 1e6 beams/s: %.2f "
              "(at least 1 passes)\n",
              rate, rate / 1e6);
  return 0;
}
