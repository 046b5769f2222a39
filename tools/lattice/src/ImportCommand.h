// The `import` command: the beam lattices of a 3MF package's build saved as a lattice file,
// through the import job.
#ifndef LATTICE_TOOL_IMPORTCOMMAND_H
#define LATTICE_TOOL_IMPORTCOMMAND_H

#include "ImportJob.h"

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>

class ImportCommand {
public:
  // Adds the subcommand and its options to app.
  explicit ImportCommand(CLI::App& app);

  // Whether the command line named this command.
  bool Parsed() const { return Command->parsed(); }
  // Runs the job, prints its warnings on standard error and its report on out. Throws the
  // job's one-line errors.
  void Run(std::ostream& out) const;

  // The report as the line the tool prints.
  static std::string ReportText(const LatticeJobs::ImportReport& report);

private:
  CLI::App* Command = nullptr;
  LatticeJobs::ImportOptions Options;
};

#endif
