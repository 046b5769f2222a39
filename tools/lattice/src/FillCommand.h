// The `fill` command: a solid from an STL or 3MF file filled with a joined lattice trimmed at
// its surface, saved as a lattice file.
#ifndef LATTICE_TOOL_FILLCOMMAND_H
#define LATTICE_TOOL_FILLCOMMAND_H

#include "FillJob.h"

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>
#include <vector>

class FillCommand {
public:
  // Adds the subcommand and its options to app.
  explicit FillCommand(CLI::App& app);

  // Whether the command line named this command.
  bool Parsed() const { return Command->parsed(); }
  // Throws CLI::ValidationError for options that do not go together.
  void Validate() const;
  // Runs the job and prints its report on out (a warning on standard error when the part kept
  // holds less than half the beams). Throws the job's one-line errors.
  void Run(std::ostream& out) const;

  // The report as the lines the tool prints.
  static std::string ReportText(const LatticeJobs::FillReport& report);

private:
  CLI::App* Command = nullptr;
  LatticeJobs::FillOptions Options;
  std::vector<double> CellSize{1.0};
  std::vector<double> Origin{0.0, 0.0, 0.0};
  std::vector<double> Rotation{0.0, 0.0, 0.0};
};

#endif
