// The `weld` command: the nodes of a lattice file closer than a tolerance merged.
#ifndef LATTICE_TOOL_WELDCOMMAND_H
#define LATTICE_TOOL_WELDCOMMAND_H

#include "WeldJob.h"

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>

class WeldCommand {
public:
  // Adds the subcommand and its options to app.
  explicit WeldCommand(CLI::App& app);

  // Whether the command line named this command.
  bool Parsed() const { return Command->parsed(); }
  // Runs the job and prints its report on out. Throws the job's one-line errors.
  void Run(std::ostream& out) const;

  // The report as the line the tool prints.
  static std::string ReportText(const LatticeJobs::WeldReport& report);

private:
  CLI::App* Command = nullptr;
  LatticeJobs::WeldOptions Options;
};

#endif
