// The stiffness job: a lattice solved as a 3-D frame (effective modulus and Poisson's ratio, the
// periodic stiffness matrix, or the supports and loads of a load file), within the memory
// budget, its displacements and beam forces written as VTK for ParaView.
#ifndef LATTICEJOBS_STIFFNESSJOB_H
#define LATTICEJOBS_STIFFNESSJOB_H

#include "LatticeJobsExport.h"

#include "Interrupter.h"
#include "LatticeNBModel.h"
#include "MechanicsResult.h"
#include "MechanicsSettings.h"
#include "SettingNames.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace LatticeJobs {

struct StiffnessOptions {
  // The lattice file RunStiffness reads, and the VTK XML (.vtu) result it writes (empty: none).
  std::string Input;
  std::string Output;
  // The solid's Young's modulus (above 0), Poisson's ratio (inside (-1, 0.5)) and density.
  double Modulus = 0.0;
  double Poisson = 0.0;
  double Density = LatticeMechanics::MechanicsSettings().Solid.Density;
  // The axial case: its loading axis (x, y or z) and strain (positive stretches).
  std::string Axis =
      LatticeMechanics::SettingNames::AxisName(LatticeMechanics::MechanicsSettings().Axis);
  double Strain = LatticeMechanics::MechanicsSettings().Strain;
  // The periodic case (the 6 x 6 matrix) in place of the axial one, or the custom case of the
  // node sets of the JSON load file Loads; not both.
  bool Periodic = false;
  std::string Loads;
  // Beams without shear deformation (Timoshenko's otherwise).
  bool EulerBernoulli = false;
  // "auto", "direct", "cg" or "petsc".
  std::string Solver = LatticeMechanics::SettingNames::SolverNames()[static_cast<std::size_t>(
      LatticeMechanics::MechanicsSettings().Solver)];
  // The yield stress utilisation is measured against; unset: none.
  std::optional<double> YieldStress;
  // How many of the lowest linear buckling load factors (and modes) to find.
  unsigned Buckling = LatticeMechanics::MechanicsSettings().BucklingModes;
  // The bytes the solve may take (0: the memory budget, LatticeMemory::AvailableBytes).
  std::uint64_t MemoryLimit = 0;
  // The volume the relative density is taken against; unset: the nodes' box.
  std::optional<double> PartVolume;
};

struct StiffnessRun {
  std::unique_ptr<LatticeNBModel> Lattice;
  LatticeMechanics::MechanicsSettings Settings;
  LatticeMechanics::MechanicsResult Result;
  // Lines for the host to warn with: the beam entries the lattice file's reader refused.
  std::vector<std::string> Warnings;
};

// The solver's settings for options (the load file read), checked. Throws JobError for options
// that do not go together and LatticeMechanics::MechanicsError for a setting out of range.
LATTICEJOBS_API LatticeMechanics::MechanicsSettings
StiffnessSettings(const StiffnessOptions& options);

// The memory the solve of lattice will take, from its counts alone.
LATTICEJOBS_API LatticeMechanics::MemoryEstimate PlanStiffness(const LatticeNBModel& lattice,
                                                               const StiffnessOptions& options);

// Solves lattice with settings (as StiffnessSettings gives them). Progress: the solver's stages.
LATTICEJOBS_API LatticeMechanics::MechanicsResult
SolveStiffness(const LatticeNBModel& lattice, const LatticeMechanics::MechanicsSettings& settings,
               LatticeProgress::Interrupter& progress);

// Writes result as VTK XML (.vtu) to path, whole or not at all. Throws JobError.
LATTICEJOBS_API void WriteStiffness(const LatticeNBModel& lattice,
                                    const LatticeMechanics::MechanicsResult& result,
                                    const std::string& path);

// Loads Input, solves it, and writes Output when it is not empty and write is true (the lead
// process of a distributed solve writes; the others pass false).
LATTICEJOBS_API StiffnessRun RunStiffness(const StiffnessOptions& options,
                                          LatticeProgress::Interrupter& progress,
                                          bool write = true);

} // namespace LatticeJobs

#endif
