/*
 * Turns the options of the check command into a job that checks a lattice against a printer
 * profile, and turns the job's result into printed text and an exit status. The constructor ties
 * the options to members, which parsing fills; Run then refuses combinations that make no sense
 * together, copies the members into the job's options and runs it. Warnings are passed on before
 * the summary is printed.
 */
#include "CheckCommand.h"

#include "CheckJob.h"
#include "CheckReport.h"
#include "LatticeFile.h"
#include "LatticeNBModel.h"
#include "OptionChecks.h"
#include "StageProgress.h"
#include "ToolError.h"

// The options write into this object's members during parsing, so it must stay in place from here
// until Run. The checks attached here look at one option at a time; rules between options are left
// to Run.
CheckCommand::CheckCommand(CLI::App& app) {
  Command = app.add_subcommand(
      "check", "Check a lattice against a printer profile: will it print? Exit status 0 when "
               "it passes, 3 when a rule is broken.");
  Command->add_option("file", Input, "Lattice file to read")->required();
  Command->add_option("--printer", Profile, "Printer profile (JSON) whose rules apply")->required();
  // The comma delimiter lets one argument such as 0,0,1 supply the three numbers, and any other
  // count is refused in parsing. Run relies on that when it indexes the vector.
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
  Command->add_option("--skin", Skin,
                      "Check the lattice inside this part (.stl or .3mf) with a solid skin: "
                      "enclosed voids trap powder or resin");
  Command->add_option("--skin-thickness", SkinThickness, "Thickness of the skin")
      ->check(OptionChecks::NonNegativeFinite());
  Command
      ->add_option("--drain-holes", DrainHoles, "Drain holes through the skin at its lowest points")
      ->check(CLI::NonNegativeNumber);
  Command->add_option("--drain-diameter", DrainDiameter, "Diameter of the drain holes")
      ->check(OptionChecks::NonNegativeFinite());
  Command
      ->add_option("--voxel", Voxel,
                   "Voxel the skinned part is meshed at (default: the mesh's for the beams)")
      ->check(OptionChecks::NonNegativeFinite());
}

int CheckCommand::Run(std::ostream& out) const {
  // Zero stands for not given in these four members, so an explicit zero, as in --voxel 0, passes
  // without --skin.
  if (Skin.empty() &&
      (SkinThickness > 0.0 || DrainHoles > 0 || DrainDiameter > 0.0 || Voxel > 0.0)) {
    throw ToolError(
        "--skin-thickness, --drain-holes, --drain-diameter and --voxel need --skin PART");
  }
  // A skin has no default thickness: the member starts at 0, which this refuses along with an
  // explicit 0.
  if (!Skin.empty() && !(SkinThickness > 0.0)) {
    throw ToolError("--skin needs --skin-thickness");
  }
  if (DrainHoles > 0 && !(DrainDiameter > 0.0)) {
    throw ToolError("--drain-holes needs --drain-diameter");
  }
  LatticeJobs::CheckOptions options;
  options.Input = Input;
  options.Profile = Profile;
  // Left unset when the option was not given, so that the profile's direction applies.
  if (!BuildDirection.empty()) {
    options.BuildDirection = {BuildDirection[0], BuildDirection[1], BuildDirection[2]};
  }
  options.PlateTolerance = PlateTolerance;
  options.Skin = Skin;
  options.SkinThickness = SkinThickness;
  options.DrainHoles = DrainHoles;
  options.DrainDiameter = DrainDiameter;
  options.Voxel = Voxel;
  options.Flags = Flags;
  options.Vtk = Vtk;
  StageProgress progress("lattice check");
  const LatticeJobs::CheckRun run = LatticeJobs::RunCheck(options, progress);
  LatticeFile::Warn(run.Checked.Warnings);
  const LatticeCheck::CheckResult& result = run.Checked.Result;
  if (Json) {
    // The JSON stands alone on this stream, without the line of counts that opens the text form,
    // so that the output stays one JSON object.
    out << LatticeCheck::SummaryJson(result, run.Checked.Profile);
  } else {
    out << Input << ": " << run.Lattice->NumNodes() << " nodes, " << run.Lattice->NumBeams()
        << " beams\n";
    LatticeCheck::WriteSummaryText(result, run.Checked.Profile, out);
  }
  // A broken rule is a result and not an error: it is told by the status, after the summary has
  // been printed, and not by an exception.
  return result.Passed() ? 0 : FailedStatus;
}
