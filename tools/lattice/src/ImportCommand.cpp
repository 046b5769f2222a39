/*
 * Binds the import subcommand's arguments to the job's options, runs the job under a progress
 * display and prints one report line. Parsing fills Options, so Run has to come after it. Warnings
 * go to standard error and the report to the caller's stream.
 */
#include "ImportCommand.h"

#include "LatticeFile.h"
#include "StageProgress.h"

#include <sstream>

ImportCommand::ImportCommand(CLI::App& app) {
  Command =
      app.add_subcommand("import", "Read the beam lattice of a 3MF file into a lattice file.");
  // CLI11 keeps references to the bound fields, so this object must stay where it is until parsing
  // is done.
  Command->add_option("model", Options.Input, "3MF file to read")->required();
  Command->add_option("-o,--output", Options.Output,
                      "Lattice file to write (default: the model's name with .zms)");
}

void ImportCommand::Run(std::ostream& out) const {
  StageProgress progress("lattice import");
  // Run is const, so the callback goes into a copy and Options stays as parsed.
  LatticeJobs::ImportOptions options = Options;
  // Shown at once, so that a package refused after the warning still shows it.
  options.Warn = [](const std::string& line) { LatticeFile::Warn({line}); };
  const LatticeJobs::ImportReport report = LatticeJobs::RunImport(options, progress);
  LatticeFile::Warn(report.Warnings);
  out << ReportText(report);
}

std::string ImportCommand::ReportText(const LatticeJobs::ImportReport& report) {
  std::ostringstream text;
  text << "wrote " << report.Output << ": plain lattice of " << report.Nodes << " nodes and "
       << report.Beams << " beams from " << report.Meshes
       << (report.Meshes == 1 ? " mesh object\n" : " mesh objects\n");
  return text.str();
}
