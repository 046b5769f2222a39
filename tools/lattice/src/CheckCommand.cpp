#include "CheckCommand.h"

#include "AtomicOutputFile.h"
#include "AvailableMemory.h"
#include "CheckReport.h"
#include "FileNames.h"
#include "LatticeChecker.h"
#include "LatticeFile.h"
#include "LatticeNBModel.h"
#include "OptionChecks.h"
#include "PrinterProfile.h"
#include "ToolError.h"

#include "Interrupter.h"

#include <sstream>

CheckCommand::CheckCommand(CLI::App& app) {
  Command = app.add_subcommand(
      "check", "Check a lattice against a printer profile: will it print? Exit status 0 when "
               "it passes, 3 when a rule is broken.");
  Command->add_option("file", Input, "Lattice file to read")->required();
  Command->add_option("--printer", Profile, "Printer profile (JSON) whose rules apply")->required();
  Command
      ->add_option("--build-direction", BuildDirection,
                   "Direction layers stack in, x,y,z (default: the profile's)")
      ->delimiter(',')
      ->expected(3)
      ->check(OptionChecks::Finite());
  Command
      ->add_option("--plate-tolerance", PlateTolerance,
                   "Nodes at most this far above the lowest stand on the build plate")
      ->check(OptionChecks::NonNegativeFinite())
      ->capture_default_str();
  Command->add_flag("--json", Json, "Print the summary as one JSON object");
  Command->add_option("-o,--output", Flags,
                      "Write the flagged beams and nodes here (.csv or .json)");
  Command->add_option("--vtk", Vtk, "Write the lattice with its flags as VTK cell data here");
}

int CheckCommand::Run(std::ostream& out) const {
  std::string flagsFormat;
  if (!Flags.empty()) {
    flagsFormat = FileNames::LoweredExtension(Flags);
    if (flagsFormat != "csv" && flagsFormat != "json") {
      throw ToolError(Flags + ": flags are written as .csv or .json, not ." + flagsFormat);
    }
  }
  const LatticeCheck::PrinterProfile profile = LatticeCheck::ProfileFromFile(Profile);
  const std::unique_ptr<LatticeNBModel> lattice = LatticeFile::Load(Input);
  LatticeMemory::Require(LatticeCheck::CheckBytes(lattice->NumNodes(), lattice->NumBeams()),
                         "checking " + Input);
  LatticeCheck::CheckOptions options;
  options.PlateTolerance = PlateTolerance;
  if (!BuildDirection.empty()) {
    options.BuildDirection = {BuildDirection[0], BuildDirection[1], BuildDirection[2]};
  }
  LatticeProgress::Interrupter progress;
  const LatticeCheck::CheckResult result =
      LatticeCheck::CheckLattice(*lattice, profile, options, progress);

  if (!Flags.empty()) {
    std::ostringstream text;
    if (flagsFormat == "csv") {
      LatticeCheck::WriteFlagsCsv(*lattice, result, text);
    } else {
      text << LatticeCheck::FlagsJson(*lattice, result);
    }
    const std::string bytes = text.str();
    AtomicOutputFile::WriteBytes(Flags, bytes.data(), bytes.size());
  }
  if (!Vtk.empty()) {
    std::ostringstream text;
    LatticeCheck::WriteFlagsVtk(*lattice, result, text);
    const std::string bytes = text.str();
    AtomicOutputFile::WriteBytes(Vtk, bytes.data(), bytes.size());
  }
  if (Json) {
    out << LatticeCheck::SummaryJson(result, profile);
  } else {
    out << Input << ": " << lattice->NumNodes() << " nodes, " << lattice->NumBeams() << " beams\n";
    LatticeCheck::WriteSummaryText(result, profile, out);
  }
  return result.Passed() ? 0 : FailedStatus;
}
