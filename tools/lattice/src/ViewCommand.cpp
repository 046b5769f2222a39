#include "ViewCommand.h"

#include "LatticeFile.h"
#include "OptionChecks.h"
#include "StageProgress.h"
#include "ToolError.h"

ViewCommand::ViewCommand(CLI::App& app) {
  Command = app.add_subcommand(
      "view", "Draw a lattice as one HTML page to turn and zoom in a browser (no network needed).");
  Command->add_option("file", Options.Input, "Lattice file to read")->required();
  Command->add_option("--check", Options.CheckProfile,
                      "Printer profile (JSON): colour the beams and nodes that break its rules");
  Command
      ->add_option("--build-direction", Options.BuildDirection,
                   "With --check: direction layers stack in, x,y,z (default: the profile's)")
      ->delimiter(',')
      ->expected(3)
      ->check(OptionChecks::Finite());
  Command->add_option("--mesh", Options.Solid,
                      "A meshed solid (.stl or .3mf) to draw with the lattice");
  Command->add_option("-o,--output", Options.Output, "HTML page to write")->required();
}

void ViewCommand::Run(std::ostream& out) const {
  if (!Options.BuildDirection.empty() && Options.CheckProfile.empty()) {
    throw ToolError("--build-direction needs --check");
  }
  StageProgress progress("lattice view");
  const LatticeJobs::ViewReport report = LatticeJobs::RunView(Options, progress);
  LatticeFile::Warn(report.Warnings);
  out << "wrote " << report.Output << ": " << report.Nodes << " nodes, " << report.Beams
      << " beams";
  if (report.Checked) {
    out << (report.Passed ? ", passes " : ", fails ") << report.ProfileName;
  }
  if (report.SolidTriangles > 0) {
    out << ", " << report.SolidTriangles << " solid triangles";
  }
  out << '\n';
}
