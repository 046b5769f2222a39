// The `view` command: a lattice file drawn as one self-contained HTML page, coloured by a
// printer profile's findings when one is given, with a meshed solid (STL or 3MF) beside it,
// through the view job.
#ifndef LATTICE_TOOL_VIEWCOMMAND_H
#define LATTICE_TOOL_VIEWCOMMAND_H

#include "ViewJob.h"

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>

class ViewCommand {
public:
  // Adds the subcommand and its options to app.
  explicit ViewCommand(CLI::App& app);

  // Whether the command line named this command.
  bool Parsed() const { return Command->parsed(); }
  // Runs the job, prints its warnings on standard error and its report on out. Throws
  // ToolError for --build-direction without --check, and the job's one-line errors.
  void Run(std::ostream& out) const;

private:
  CLI::App* Command = nullptr;
  LatticeJobs::ViewOptions Options;
};

#endif
