/*
 * Checks a lattice against a printer profile, with or without the skinned part it fills, and can
 * write the findings as CSV, JSON or VTK. Both entry points run Refuse first and then share
 * Checked, which asks the memory budget, gathers the settings and calls the checker. RunCheck adds
 * what files need: output paths compared with the inputs, the lattice loaded, and the findings
 * written at the end.
 */
#include "CheckJob.h"

#include "AvailableMemory.h"
#include "CheckReport.h"
#include "JobError.h"
#include "LatticeFileJob.h"
#include "OutputFile.h"
#include "PartArrays.h"
#include "PathNames.h"

#include <sstream>
#include <utility>

namespace {

using LatticeJobs::CheckOptions;
using LatticeJobs::JobError;

// Catches options that contradict each other before any file is opened. The extension decides the
// format of the flags, so flags.txt is refused here rather than after a long check.
void Refuse(const CheckOptions& options) {
  if (!options.Flags.empty()) {
    const std::string format = LatticeJobs::PathNames::LoweredExtension(options.Flags);
    if (format != "csv" && format != "json") {
      throw JobError(options.Flags + ": flags are written as .csv or .json, not ." + format);
    }
  }
  if (!options.Skin.empty() && !options.SkinTriangles.empty()) {
    throw JobError("give the skinned part once: as a file or as triangles");
  }
  const bool skin = !options.Skin.empty() || !options.SkinTriangles.empty();
  // Zero stands for not given, so an explicit 0 without a skin passes.
  if (!skin && (options.SkinThickness != 0.0 || options.DrainHoles != 0 ||
                options.DrainDiameter != 0.0 || options.Voxel != 0.0)) {
    throw JobError("skin thickness, drain holes, drain diameter and voxel need skin: the part "
                   "the lattice fills");
  }
}

// The part comes from its file when one is named, otherwise from the arrays in the options. The
// arrays read here are moved; those of the options are copied, since the caller still owns them.
LatticeCheck::SkinOptions SkinOf(const CheckOptions& options, std::vector<std::string>& warnings) {
  LatticeCheck::SkinOptions skin;
  if (!options.Skin.empty()) {
    LatticeJobs::PartArrays part = LatticeJobs::ReadPartArrays(options.Skin, warnings);
    skin.PartPoints = std::move(part.Points);
    skin.PartTriangles = std::move(part.Triangles);
  } else {
    skin.PartPoints = options.SkinPoints;
    skin.PartTriangles = options.SkinTriangles;
  }
  skin.SkinThickness = options.SkinThickness;
  skin.DrainHoles = options.DrainHoles;
  skin.DrainDiameter = options.DrainDiameter;
  skin.VoxelSize = options.Voxel;
  // Measured after the part's arrays are in memory, so the limit is what remains beside them.
  skin.MemoryLimit = LatticeMemory::AvailableBytes();
  return skin;
}

LatticeCheck::PrinterProfile ProfileOf(const CheckOptions& options) {
  return options.Profile.empty() ? LatticeCheck::ProfileFromJson(options.ProfileText, "profile")
                                 : LatticeCheck::ProfileFromFile(options.Profile);
}

LatticeJobs::CheckedLattice Checked(const LatticeNBModel& lattice,
                                    LatticeCheck::PrinterProfile profile,
                                    const CheckOptions& options,
                                    LatticeProgress::Interrupter& progress) {
  LatticeJobs::CheckedLattice checked;
  checked.Profile = std::move(profile);
  // Asked before the skin is read, from the node and beam counts alone. An empty Input means the
  // lattice came from the caller, and the message then has no file to name.
  LatticeMemory::Require(LatticeCheck::CheckBytes(lattice.NumNodes(), lattice.NumBeams()),
                         "checking " +
                             (options.Input.empty() ? std::string("the lattice") : options.Input));
  LatticeCheck::CheckOptions settings;
  settings.PlateTolerance = options.PlateTolerance;
  settings.BuildDirection = options.BuildDirection;
  if (!options.Skin.empty() || !options.SkinTriangles.empty()) {
    // Reading the part may add warnings, which go straight into the result.
    settings.Skin = SkinOf(options, checked.Warnings);
  }
  checked.Result = LatticeCheck::CheckLattice(lattice, checked.Profile, settings, progress);
  return checked;
}

} // namespace

namespace LatticeJobs {

CheckedLattice CheckLatticeJob(const LatticeNBModel& lattice, const CheckOptions& options,
                               LatticeProgress::Interrupter& progress) {
  Refuse(options);
  return Checked(lattice, ProfileOf(options), options, progress);
}

CheckRun RunCheck(const CheckOptions& options, LatticeProgress::Interrupter& progress) {
  Refuse(options);
  // Both outputs are compared with every file the job reads, before anything is loaded or written.
  PathNames::RefuseOutputOverInput(options.Flags, {options.Input, options.Profile, options.Skin});
  PathNames::RefuseOutputOverInput(options.Vtk, {options.Input, options.Profile, options.Skin});
  // The profile first: a bad one is refused before a large lattice is read.
  LatticeCheck::PrinterProfile profile = ProfileOf(options);
  CheckRun run;
  LoadedLattice loaded = LoadLattice(options.Input, progress);
  run.Lattice = std::move(loaded.Lattice);
  run.Checked = Checked(*run.Lattice, std::move(profile), options, progress);
  // Put in front, so that warnings about the lattice file precede those about the part, in the
  // order the files were read.
  run.Checked.Warnings.insert(run.Checked.Warnings.begin(), loaded.Warnings.begin(),
                              loaded.Warnings.end());
  if (!options.Flags.empty()) {
    // The whole text is built in memory first, so the file is only touched once the findings have
    // been formatted.
    std::ostringstream text;
    // Anything but csv is json here, because Refuse has let no other extension through.
    if (PathNames::LoweredExtension(options.Flags) == "csv") {
      LatticeCheck::WriteFlagsCsv(*run.Lattice, run.Checked.Result, text);
    } else {
      text << LatticeCheck::FlagsJson(*run.Lattice, run.Checked.Result);
    }
    const std::string bytes = text.str();
    OutputFile::WriteBytes(options.Flags, bytes.data(), bytes.size());
  }
  if (!options.Vtk.empty()) {
    std::ostringstream text;
    LatticeCheck::WriteFlagsVtk(*run.Lattice, run.Checked.Result, text);
    const std::string bytes = text.str();
    OutputFile::WriteBytes(options.Vtk, bytes.data(), bytes.size());
  }
  return run;
}

} // namespace LatticeJobs
