/*
 * Binds the command line to one options struct, hands it to the weld job, and turns the returned
 * counts into text.
 */
#include "WeldCommand.h"

#include "OptionChecks.h"
#include "StageProgress.h"

// CLI11 keeps references to the fields of Options and fills them during parsing, so this object
// must not move before then.
WeldCommand::WeldCommand(CLI::App& app) {
  Command =
      app.add_subcommand("weld", "Merge the nodes of a lattice file closer than a tolerance.");
  Command->add_option("file", Options.Input, "Lattice file to read")->required();
  Command->add_option("-o,--output", Options.Output, "Lattice file to write (default: the input)");
  Command->add_option("-t,--tolerance", Options.Tolerance, "Nodes closer than this become one")
      ->required()
      ->check(OptionChecks::NonNegativeFinite());
}

// The report is written only once the job returns, so a job that throws prints nothing on out.
void WeldCommand::Run(std::ostream& out) const {
  StageProgress progress("lattice weld");
  out << ReportText(LatticeJobs::RunWeld(Options, progress));
}

// Ends the line itself, so Run adds no newline.
std::string WeldCommand::ReportText(const LatticeJobs::WeldReport& report) {
  return "wrote " + report.Output + ": " + std::to_string(report.Nodes) + " nodes, " +
         std::to_string(report.Beams) + " beams (" + std::to_string(report.MergedNodes) +
         " nodes merged, " + std::to_string(report.CollapsedBeams) +
         " beams collapsed to a point, " + std::to_string(report.DuplicateBeams) +
         " repeated beams dropped)\n";
}
