// lattice_mechanics_bench [--large=N] [--distributed=M] [--variants=K] [--limit-gb=G]: the frame
// solver against CalculiX's ccx (4 B32 elements per beam) on 6^3 and 10^3 bcc blocks; CHOLMOD's
// factorisations and orderings on a K^3 block (default 20); the stage times and memory of an
// N^3 bcc block (default 50, 10^6 beams) by the direct and the conjugate-gradient (multigrid)
// paths side by side, the direct one limited to G GB (default 8: the machine is shared); and
// PETSc's distributed solve of an M^3 block (default 30) on 1, 2 and 4 processes against the
// in-process one. Each large row runs in a process of its own, so its peak memory is its own.
// Figures are wall-clock seconds of one run, as information.
#include "BlockGeneration.h"
#include "CalculixDeck.h"
#include "FrameSolver.h"
#include "Interrupter.h"
#include "LatticeNBModel.h"
#include "MechanicsError.h"
#include "ParallelSession.h"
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
  // Names and Starts grow and shrink together as a stack, so a stage may begin inside another.
  void start(const char* name) override {
    Names.emplace_back(name);
    Starts.push_back(Clock::now());
  }
  // Closes the innermost open stage, so each call needs an earlier start. Times of a repeated
  // stage add up, and a nested stage counts in its parent as well: 3 s with 1 s of it nested gives
  // totals of 3 and 1.
  void end() override {
    Totals[Names.back()] += Seconds(Starts.back());
    Names.pop_back();
    Starts.pop_back();
  }
  // A stage that didn't run reads as 0, which lets one report line serve solvers with different
  // stages.
  double Of(const std::string& name) const {
    const auto found = Totals.find(name);
    return found == Totals.end() ? 0.0 : found->second;
  }

private:
  std::vector<std::string> Names;
  std::vector<Clock::time_point> Starts;
  std::map<std::string, double> Totals;
};

// A bcc cell brings 8 beams, so n = 50 gives 50^3 x 8 = 1 000 000 beams.
std::unique_ptr<LatticeNBModel> Block(unsigned n) {
  LatticeDesign::BlockSettings settings;
  settings.Cells[0] = settings.Cells[1] = settings.Cells[2] = n;
  settings.CornerRadius = settings.InnerRadius = 0.03;
  return LatticeDesign::GenerateBlock(LatticeDesign::UnitCell::BuiltIn("bcc"), settings);
}

// The load shared by all rows, which makes their E* comparable. The negative strain shortens the
// block by 0.1 %.
MechanicsSettings Compression() {
  MechanicsSettings settings;
  settings.Solid = {1000.0, 0.3, 1.0};
  settings.Strain = -0.001;
  return settings;
}

// The peak resident memory of this process, in bytes (VmHWM).
unsigned long long PeakBytes() {
  // Reads the first word of each line as the key and skips the rest of the line until the key
  // matches. Gives 0 if the file can't be read or has no such entry.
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

// Solves the block in this process, then writes the same problem as a deck, runs ccx on it in a
// scratch folder and takes the reaction force from its output to get a second E*.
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
  // The process id in the name keeps two benchmark runs at the same time out of each other's
  // files.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("lattice-bench-ccx-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  {
    // The inner scope closes the deck, and so flushes it, before ccx opens it. Writing it isn't
    // part of the ccx time.
    std::ofstream deck(folder / "frame.inp");
    CalculixDeck::Write(*lattice, settings, 4, deck);
  }
  const Clock::time_point ccxStart = Clock::now();
  // ccx runs inside the folder so that its output files land there and go with it. The -i option
  // takes the job name without .inp. The cd affects the spawned shell alone, not this process.
  const std::string command = "cd '" + folder.string() + "' && OMP_NUM_THREADS=1 '" +
                              LATTICE_BENCH_CCX + "' -i frame > ccx.log 2>&1";
  const int status = std::system(command.c_str());
  const double ccxSeconds = Seconds(ccxStart);
  double reaction = 0.0;
  std::ifstream dat(folder / "frame.dat");
  for (std::string line; std::getline(dat, line);) {
    // The values stand on the first non-blank line after this heading, so blank lines are skipped.
    // With several such headings the last one wins.
    if (line.find("total force") != std::string::npos) {
      std::string values;
      while (std::getline(dat, values) && values.find_first_not_of(" \t\r") == std::string::npos) {
      }
      // Starts at zero, so a line that doesn't parse leaves a reaction of 0 instead of garbage.
      double f[3] = {};
      std::sscanf(values.c_str(), "%lf %lf %lf", &f[0], &f[1], &f[2]);
      reaction = f[2];
    }
  }
  std::filesystem::remove_all(folder);
  // Force over area over strain, with the library's own area and strain so that both moduli are
  // defined alike. A compressive reaction and the negative strain cancel: a stress of -0.002 at a
  // strain of -0.001 gives 2.
  const double ccxModulus = reaction / ours.Axial.Area / ours.Axial.Strain;
  std::printf("bcc %u^3 (%u beams): library %.3f s, ccx (4 B32 per beam) %.2f s%s, ratio %.0f x; "
              "E* library %.6g, ccx %.6g\n",
              n, lattice->NumBeams(), oursSeconds, ccxSeconds, status == 0 ? "" : " (failed)",
              ccxSeconds / oursSeconds, ours.Axial.EffectiveModulus, ccxModulus);
}

const char* MethodName(CholeskyMethod method) {
  return method == CholeskyMethod::Simplicial ? "simplicial" : "supernodal";
}

const char* OrderingName(FillOrdering ordering) {
  return ordering == FillOrdering::Metis ? "METIS" : ordering == FillOrdering::Amd ? "AMD" : "best";
}

// The direct solver's factorisations and orderings on one block, in this process.
void DirectVariants(unsigned n) {
  // One lattice serves every combination, so the rows differ in method and ordering alone and
  // their E* should agree.
  const auto lattice = Block(n);
  for (CholeskyMethod method : {CholeskyMethod::Supernodal, CholeskyMethod::Simplicial}) {
    for (FillOrdering ordering : {FillOrdering::Best, FillOrdering::Metis, FillOrdering::Amd}) {
      // AMD's factor is nearly twice METIS's here, and simplicial the slower method: that pair
      // would take minutes for nothing.
      if (method == CholeskyMethod::Simplicial && ordering == FillOrdering::Amd) {
        continue;
      }
      MechanicsSettings settings = Compression();
      settings.Solver = SolverChoice::Direct;
      settings.Cholesky = method;
      settings.Ordering = ordering;
      // A fresh clock for each combination, since totals would otherwise add up from one solve to
      // the next.
      StageClock clock;
      const MechanicsResult result = FrameSolver::Solve(*lattice, settings, clock);
      std::printf("bcc %u^3 direct %s, ordering %s: %llu unknowns; analysis %.2f s, "
                  "factorisation %.2f s, solve %.2f s; factor %.0f bytes per unknown; E* %.9g\n",
                  n, MethodName(method), OrderingName(ordering),
                  static_cast<unsigned long long>(result.Memory.Unknowns), clock.Of("analysing"),
                  clock.Of("factorising"), clock.Of("solving"),
                  static_cast<double>(result.Memory.DirectBytes) /
                      static_cast<double>(result.Memory.Unknowns),
                  result.Axial.EffectiveModulus);
    }
  }
}

// One large block with one solver; under mpirun the lead process prints, with every process's
// rows and peak memory.
void LargeBlock(unsigned n, SolverChoice solver, std::uint64_t limit) {
  // Declared before the solve and alive until the function returns, so the session spans all the
  // distributed work. Other solvers leave it unstarted.
  ParallelSession session;
  if (solver == SolverChoice::Distributed) {
    session.Start();
  }
  const Clock::time_point built = Clock::now();
  const auto lattice = Block(n);
  const double generation = Seconds(built);
  MechanicsSettings settings = Compression();
  settings.Solver = solver;
  // A limit of 0 keeps the default of MechanicsSettings.
  if (limit > 0) {
    settings.MemoryLimitBytes = limit;
  }
  const char* label = solver == SolverChoice::Direct              ? "direct"
                      : solver == SolverChoice::ConjugateGradient ? "conjugate gradient"
                      : solver == SolverChoice::Distributed       ? "distributed"
                                                                  : "automatic";
  StageClock clock;
  const Clock::time_point start = Clock::now();
  MechanicsResult result;
  try {
    result = FrameSolver::Solve(*lattice, settings, clock);
  } catch (const MechanicsError& error) {
    // A refusal is a result of the row, not a failure: it is printed with the estimate and the
    // function returns normally, so the parent doesn't report the row as failed.
    const MemoryEstimate estimate = FrameSolver::Estimate(*lattice, settings);
    std::printf("bcc %u^3 %s: %u beams, %llu unknowns: refused after %.2f s: %s (the "
                "estimate before assembly: %.2f GB)\n",
                n, label, lattice->NumBeams(), static_cast<unsigned long long>(estimate.Unknowns),
                Seconds(start), error.what(), static_cast<double>(estimate.DirectBytes) / 1e9);
    return;
  }
  const double total = Seconds(start);
  // Comes after the solve because every process has to take part in it; the others leave before
  // printing. Rows with an unstarted session rely on Lead being true for them.
  if (!session.Lead()) {
    return;
  }
  const auto unknowns = static_cast<double>(result.Memory.Unknowns);
  std::string ranks;
  // to_string gives six decimals and substr keeps five characters, so 1.234567 GB is shown as
  // 1.234.
  for (const RankShare& share : result.Ranks) {
    ranks += (ranks.empty() ? "" : ", ") + std::to_string(share.Rows) + " rows / " +
             std::to_string(static_cast<double>(share.PeakBytes) / 1e9).substr(0, 5) + " GB";
  }
  // A positive iteration count marks an iterative solve, for which the direct factor's size is an
  // estimate and is labelled so. The strings built in the arguments live until printf returns,
  // which keeps their c_str pointers valid.
  std::printf(
      "bcc %u^3 %s%s: %u beams, %llu unknowns (generated in %.2f s); density measure %.2f s, "
      "assembly %.2f s, analysis %.2f s, factorisation %.2f s, multigrid set-up %.2f s, solve "
      "%.2f s%s, forces %.2f s, total %.2f s; %s %.0f bytes per unknown; peak resident "
      "%.2f GB (%.0f bytes per unknown)%s%s%s; E* %.9g; %s\n",
      n, label,
      solver == SolverChoice::Distributed ? (" on " + std::to_string(session.Size())).c_str() : "",
      lattice->NumBeams(), static_cast<unsigned long long>(result.Memory.Unknowns), generation,
      clock.Of("measuring"), clock.Of("assembling"), clock.Of("analysing"), clock.Of("factorising"),
      clock.Of("setting up multigrid"), clock.Of("solving"),
      result.Iterations > 0 ? (" (" + std::to_string(result.Iterations) + " iterations)").c_str()
                            : "",
      clock.Of("forces"), total, result.Iterations > 0 ? "direct factor estimated at" : "factor",
      result.Memory.DirectBytes > 0 ? static_cast<double>(result.Memory.DirectBytes) / unknowns
                                    : 0.0,
      static_cast<double>(PeakBytes()) / 1e9, static_cast<double>(PeakBytes()) / unknowns,
      ranks.empty() ? "" : "; per process ", ranks.c_str(), "", result.Axial.EffectiveModulus,
      result.Solver.c_str());
}

// Runs this program again for one row, so that each row's peak memory is its own.
void Child(const std::string& self, const std::string& arguments, const std::string& launcher) {
  // The launcher is put directly before the quoted program, so a non-empty one must end in a
  // space. A failed row is reported and the table goes on.
  const std::string command = launcher + "'" + self + "' " + arguments;
  if (std::system(command.c_str()) != 0) {
    std::printf("(row failed: %s)\n", command.c_str());
  }
}

} // namespace

// Without --row this is the parent, which prints the table by starting itself again for most rows;
// with --row it measures that one row and exits.
int main(int argc, char** argv) {
  // Each row as soon as it is measured, also into a file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  unsigned large = 50;
  unsigned distributed = 30;
  unsigned variants = 20;
  std::uint64_t limit = 8'000'000'000ULL;
  std::string row;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // The argument is the length of the option's prefix, such as 8 for "--large=".
    const auto value = [&argument](std::size_t at) {
      return static_cast<unsigned>(std::stoul(argument.substr(at)));
    };
    if (argument.rfind("--large=", 0) == 0) {
      large = value(8);
    } else if (argument.rfind("--distributed=", 0) == 0) {
      distributed = value(14);
    } else if (argument.rfind("--variants=", 0) == 0) {
      variants = value(11);
    } else if (argument.rfind("--limit-gb=", 0) == 0) {
      limit = static_cast<std::uint64_t>(value(11)) * 1'000'000'000ULL;
    } else if (argument.rfind("--row=", 0) == 0) {
      // Meant for the child processes, hence absent from the usage text.
      row = argument.substr(6);
    } else {
      std::fprintf(stderr, "usage: lattice_mechanics_bench [--large=N] [--distributed=N] "
                           "[--variants=N] [--limit-gb=G]\n");
      return 2;
    }
  }
  // One row, run by the table below.
  if (row == "direct" || row == "cg" || row == "petsc") {
    // The petsc row takes its size from --large too; the parent passes the distributed size there.
    LargeBlock(large,
               row == "direct" ? SolverChoice::Direct
               : row == "cg"   ? SolverChoice::ConjugateGradient
                               : SolverChoice::Distributed,
               limit);
    return 0;
  }
  if (row == "variants") {
    DirectVariants(variants);
    return 0;
  }
  const std::string self = argv[0];
  // The limit is a whole number of 10^9 bytes, so this division gives back the exact figure for
  // the child to parse.
  const std::string sizes = "--large=" + std::to_string(large) +
                            " --limit-gb=" + std::to_string(limit / 1'000'000'000ULL);
  AgainstCalculix(6);
  AgainstCalculix(10);
  Child(self, "--row=variants --variants=" + std::to_string(variants), "");
  Child(self, "--row=direct " + sizes, "");
  Child(self, "--row=cg " + sizes, "");
  for (int ranks : {1, 2, 4}) {
    // Passes no --limit-gb, so these children use the default of 8. --oversubscribe lets Open MPI
    // start more processes than it has slots for.
    Child(self, "--row=petsc --large=" + std::to_string(distributed),
          "OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 '" LATTICE_BENCH_MPIEXEC
          "' --oversubscribe -np " +
              std::to_string(ranks) + " ");
  }
  // The in-process solve at the distributed size, the figure to hold the three rows above against.
  Child(self, "--row=cg --large=" + std::to_string(distributed), "");
  return 0;
}
