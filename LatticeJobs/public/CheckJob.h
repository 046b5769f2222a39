// The check job: a lattice checked against a printer profile, rule by rule (and inside a skinned
// part for trapped voids), within the memory budget; the flags written as CSV, JSON or VTK.
#ifndef LATTICEJOBS_CHECKJOB_H
#define LATTICEJOBS_CHECKJOB_H

#include "LatticeJobsExport.h"

#include "Interrupter.h"
#include "LatticeChecker.h"
#include "LatticeNBModel.h"
#include "PrinterProfile.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace LatticeJobs {

struct CheckOptions {
  // The lattice file RunCheck reads.
  std::string Input;
  // The printer profile: a JSON file, or else the JSON text ProfileText.
  std::string Profile;
  std::string ProfileText;
  // Replaces the profile's build direction when set.
  std::optional<std::array<double, 3>> BuildDirection;
  // Nodes at most this far above the lowest stand on the build plate.
  double PlateTolerance = LatticeCheck::CheckOptions().PlateTolerance;
  // The skinned part the lattice fills: a file (.stl or .3mf), or else the triangles of
  // SkinPoints and SkinTriangles when there are any; neither for no skin check.
  std::string Skin;
  std::vector<float> SkinPoints;
  std::vector<std::uint32_t> SkinTriangles;
  // The skin's thickness, its drain holes and their diameter, and the voxel the part is meshed
  // at (0: the mesh's default for the beams).
  double SkinThickness = 0.0;
  int DrainHoles = 0;
  double DrainDiameter = 0.0;
  double Voxel = 0.0;
  // Where RunCheck writes the flagged beams and nodes (.csv or .json) and the lattice with its
  // flags as VTK; empty for none.
  std::string Flags;
  std::string Vtk;
};

struct CheckedLattice {
  LatticeCheck::PrinterProfile Profile;
  LatticeCheck::CheckResult Result;
  // Lines for the host to warn with: what the readers of the lattice and the part passed over.
  std::vector<std::string> Warnings;
};

struct CheckRun {
  std::unique_ptr<LatticeNBModel> Lattice;
  CheckedLattice Checked;
};

// Checks lattice (refused first, with the figure, when the budget cannot hold the check).
// Throws JobError for options that do not go together, LatticeCheck::CheckError for a bad
// profile or setting. Progress: the checker's stages.
LATTICEJOBS_API CheckedLattice CheckLatticeJob(const LatticeNBModel& lattice,
                                               const CheckOptions& options,
                                               LatticeProgress::Interrupter& progress);

// Loads Input, checks it and writes Flags and Vtk where given.
LATTICEJOBS_API CheckRun RunCheck(const CheckOptions& options,
                                  LatticeProgress::Interrupter& progress);

} // namespace LatticeJobs

#endif
