// lattice_mechanics_bench [--large=N] [--iterative=N]: the frame solver against CalculiX's ccx
// (4 B32 elements per beam) on 6^3 and 10^3 bcc blocks, the stage times and memory of an N^3
// bcc block (default 30), and the direct against the conjugate-gradient path on an M^3 block
// (default 16). Figures are wall-clock seconds of one run, as information.
#include "CalculixDeck.h"
#include "FrameSolver.h"
#include "Interrupter.h"
#include "JoinedLatticeGenerator.h"
#include "LatticeNBModel.h"
#include "UnitCell.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
using namespace LatticeMechanics;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Seconds spent in each named stage.
class StageClock : public LatticeProgress::Interrupter {
public:
  void start(const char* name) override {
    Names.emplace_back(name);
    Starts.push_back(Clock::now());
  }
  void end() override {
    Totals[Names.back()] += Seconds(Starts.back());
    Names.pop_back();
    Starts.pop_back();
  }
  double Of(const std::string& name) const {
    const auto found = Totals.find(name);
    return found == Totals.end() ? 0.0 : found->second;
  }

private:
  std::vector<std::string> Names;
  std::vector<Clock::time_point> Starts;
  std::map<std::string, double> Totals;
};

std::unique_ptr<LatticeNBModel> Block(unsigned n) {
  LatticeDesign::BlockSettings settings;
  settings.Cells[0] = settings.Cells[1] = settings.Cells[2] = n;
  settings.CornerRadius = settings.InnerRadius = 0.03;
  return LatticeDesign::JoinedLatticeGenerator::Generate(LatticeDesign::UnitCell::BuiltIn("bcc"),
                                                         settings);
}

MechanicsSettings Compression() {
  MechanicsSettings settings;
  settings.Solid = {1000.0, 0.3, 1.0};
  settings.Strain = -0.001;
  return settings;
}

// The peak resident memory of this process, in bytes (VmHWM).
unsigned long long PeakBytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      unsigned long long kilobytes = 0;
      status >> kilobytes;
      return kilobytes * 1024ULL;
    }
    status.ignore(1 << 20, '\n');
  }
  return 0;
}

void AgainstCalculix(unsigned n) {
  const auto lattice = Block(n);
  const MechanicsSettings settings = Compression();
  const Clock::time_point start = Clock::now();
  LatticeProgress::Interrupter silent;
  const MechanicsResult ours = FrameSolver::Solve(*lattice, settings, silent);
  const double oursSeconds = Seconds(start);
  if (std::string(LATTICE_BENCH_CCX).empty()) {
    std::printf("bcc %u^3: library %.3f s; ccx not found\n", n, oursSeconds);
    return;
  }
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("lattice-bench-ccx-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  {
    std::ofstream deck(folder / "frame.inp");
    CalculixDeck::Write(*lattice, settings, 4, deck);
  }
  const Clock::time_point ccxStart = Clock::now();
  const std::string command = "cd '" + folder.string() + "' && OMP_NUM_THREADS=1 '" +
                              LATTICE_BENCH_CCX + "' -i frame > ccx.log 2>&1";
  const int status = std::system(command.c_str());
  const double ccxSeconds = Seconds(ccxStart);
  double reaction = 0.0;
  std::ifstream dat(folder / "frame.dat");
  for (std::string line; std::getline(dat, line);) {
    if (line.find("total force") != std::string::npos) {
      std::string values;
      while (std::getline(dat, values) && values.find_first_not_of(" \t\r") == std::string::npos) {
      }
      double f[3] = {};
      std::sscanf(values.c_str(), "%lf %lf %lf", &f[0], &f[1], &f[2]);
      reaction = f[2];
    }
  }
  std::filesystem::remove_all(folder);
  const double ccxModulus = reaction / ours.Axial.Area / ours.Axial.Strain;
  std::printf("bcc %u^3 (%u beams): library %.3f s, ccx (4 B32 per beam) %.2f s%s, ratio %.0f x; "
              "E* library %.6g, ccx %.6g\n",
              n, lattice->NumBeams(), oursSeconds, ccxSeconds, status == 0 ? "" : " (failed)",
              ccxSeconds / oursSeconds, ours.Axial.EffectiveModulus, ccxModulus);
}

void LargeBlock(unsigned n, SolverChoice solver, const char* label) {
  const auto lattice = Block(n);
  MechanicsSettings settings = Compression();
  settings.Solver = solver;
  StageClock clock;
  const Clock::time_point start = Clock::now();
  const MechanicsResult result = FrameSolver::Solve(*lattice, settings, clock);
  const double total = Seconds(start);
  std::printf(
      "bcc %u^3 %s: %u beams, %llu unknowns; assembly %.2f s, analysis %.2f s, "
      "factorisation %.2f s, solve %.2f s, forces %.2f s, total %.2f s%s; factor %.0f "
      "bytes per unknown; peak resident %.2f GB (%.0f bytes per unknown); E* %.6g\n",
      n, label, lattice->NumBeams(), static_cast<unsigned long long>(result.Memory.Unknowns),
      clock.Of("assembling"), clock.Of("analysing"), clock.Of("factorising"), clock.Of("solving"),
      clock.Of("forces"), total,
      result.Iterations > 0 ? (" (" + std::to_string(result.Iterations) + " iterations)").c_str()
                            : "",
      static_cast<double>(result.Memory.DirectBytes) / static_cast<double>(result.Memory.Unknowns),
      static_cast<double>(PeakBytes()) / 1e9,
      static_cast<double>(PeakBytes()) / static_cast<double>(result.Memory.Unknowns),
      result.Axial.EffectiveModulus);
}

} // namespace

int main(int argc, char** argv) {
  // Each row as soon as it is measured, also into a file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  unsigned large = 30;
  unsigned iterative = 16;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.rfind("--large=", 0) == 0) {
      large = static_cast<unsigned>(std::stoul(argument.substr(8)));
    } else if (argument.rfind("--iterative=", 0) == 0) {
      iterative = static_cast<unsigned>(std::stoul(argument.substr(12)));
    } else {
      std::fprintf(stderr, "usage: lattice_mechanics_bench [--large=N] [--iterative=N]\n");
      return 2;
    }
  }
  AgainstCalculix(6);
  AgainstCalculix(10);
  LargeBlock(iterative, SolverChoice::Direct, "direct");
  LargeBlock(iterative, SolverChoice::ConjugateGradient, "conjugate gradient");
  LargeBlock(large, SolverChoice::Automatic, "automatic");
  return 0;
}
