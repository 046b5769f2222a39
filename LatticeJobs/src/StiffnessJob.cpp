/*
 * Runs a stiffness analysis from options to result file. The options are first turned into checked
 * solver settings, then the lattice is loaded, solved and, if wanted, written as VTU. Planning
 * uses the same conversion as the run, so the memory estimate and the solve start from equal
 * rules.
 */
#include "StiffnessJob.h"

#include "AvailableMemory.h"
#include "FrameSolver.h"
#include "JobError.h"
#include "LatticeFileJob.h"
#include "LoadFile.h"
#include "OutputFile.h"
#include "PathNames.h"
#include "ResultWriter.h"

#include <algorithm>
#include <fstream>
#include <utility>

namespace LatticeJobs {

LatticeMechanics::MechanicsSettings StiffnessSettings(const StiffnessOptions& options) {
  using namespace LatticeMechanics;
  if (options.Periodic && !options.Loads.empty()) {
    throw JobError("the periodic case and a load file are two load cases: give one");
  }
  // An empty output means no result file is wanted and passes.
  if (!options.Output.empty() && PathNames::LoweredExtension(options.Output) != "vtu") {
    throw JobError("the result is written as VTK XML: name it .vtu");
  }
  MechanicsSettings settings;
  settings.Solid = {options.Modulus, options.Poisson, options.Density};
  settings.Axis = SettingNames::AxisFromName(options.Axis);
  settings.Strain = options.Strain;
  settings.Case = options.Periodic ? LoadCase::Periodic : LoadCase::Axial;
  if (!options.Loads.empty()) {
    // A load file replaces the axial case; the periodic one was already refused beside it.
    settings.Case = LoadCase::Custom;
    settings.Loads = LoadFile::Read(options.Loads);
  }
  settings.Theory = options.EulerBernoulli ? BeamTheory::EulerBernoulli : BeamTheory::Timoshenko;
  settings.Solver = SettingNames::SolverFromName(options.Solver);
  settings.YieldStress = options.YieldStress;
  settings.BucklingModes = options.Buckling;
  settings.PartVolume = options.PartVolume;
  const std::uint64_t budget = LatticeMemory::AvailableBytes();
  // A limit can lower the budget but not raise it: 8 GB asked with 4 GB available gives 4 GB, and
  // 0 means no limit of its own.
  settings.MemoryLimitBytes =
      options.MemoryLimit > 0 ? std::min(options.MemoryLimit, budget) : budget;
  // Comes last because it needs the fields filled in above.
  FrameSolver::CheckSettings(settings);
  return settings;
}

LatticeMechanics::MemoryEstimate PlanStiffness(const LatticeNBModel& lattice,
                                               const StiffnessOptions& options) {
  return LatticeMechanics::FrameSolver::Estimate(lattice, StiffnessSettings(options));
}

LatticeMechanics::MechanicsResult
SolveStiffness(const LatticeNBModel& lattice, const LatticeMechanics::MechanicsSettings& settings,
               LatticeProgress::Interrupter& progress) {
  return LatticeMechanics::FrameSolver::Solve(lattice, settings, progress);
}

void WriteStiffness(const LatticeNBModel& lattice, const LatticeMechanics::MechanicsResult& result,
                    const std::string& path) {
  OutputFile file(path);
  {
    // A failed open leaves the stream in its failed state, so the one check after the flush covers
    // opening and writing. The block closes the file before it is committed.
    std::ofstream stream(file.TemporaryPath(), std::ios::binary | std::ios::trunc);
    LatticeMechanics::ResultWriter::WriteVtu(lattice, result, stream);
    stream.flush();
    if (!stream) {
      throw JobError("cannot write " + path);
    }
  }
  file.Commit();
}

StiffnessRun RunStiffness(const StiffnessOptions& options, LatticeProgress::Interrupter& progress,
                          bool write) {
  StiffnessRun run;
  // Settings and the overwrite refusal come before loading, so a bad option costs no long solve.
  run.Settings = StiffnessSettings(options);
  if (!options.Output.empty()) {
    PathNames::RefuseOutputOverInput(options.Output, {options.Input, options.Loads});
  }
  LoadedLattice loaded = LoadLattice(options.Input, progress);
  // The run takes over the lattice, which keeps it available to the caller together with the
  // result.
  run.Lattice = std::move(loaded.Lattice);
  run.Warnings = std::move(loaded.Warnings);
  run.Result = SolveStiffness(*run.Lattice, run.Settings, progress);
  // With write false the result stays in memory, though the output name has still been checked.
  if (write && !options.Output.empty()) {
    WriteStiffness(*run.Lattice, run.Result, options.Output);
  }
  return run;
}

} // namespace LatticeJobs
