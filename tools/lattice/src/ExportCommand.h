// The `export` command: a lattice file written as a 3MF beam lattice, a VTK grid or an SVG
// picture (coloured by a printer profile's findings with --check), through the export job.
#ifndef LATTICE_TOOL_EXPORTCOMMAND_H
#define LATTICE_TOOL_EXPORTCOMMAND_H

#include "ExportJob.h"

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>

class ExportCommand {
public:
  // Adds the subcommand and its options to app.
  explicit ExportCommand(CLI::App& app);

  // Whether the command line named this command.
  bool Parsed() const { return Command->parsed(); }
  // The subcommand, for the options other formats add to it.
  CLI::App& App() const { return *Command; }
  // The lattice file, the output and the format named (empty: the output's extension).
  const std::string& Input() const { return Options.Input; }
  const std::string& Output() const { return Options.Output; }
  const std::string& Format() const { return Options.Format; }

  // Runs the job, prints its warnings on standard error and its report on out. Throws the
  // job's one-line errors, and ToolError for --build-direction without --check or --check
  // with another format than SVG.
  void Run(std::ostream& out) const;

  // The report as the line the tool prints.
  static std::string ReportText(const LatticeJobs::ExportReport& report);

private:
  CLI::App* Command = nullptr;
  LatticeJobs::ExportOptions Options;
};

#endif
