// The `generate` command: a block of unit cells, joined or stamped, saved as a lattice file.
#ifndef LATTICE_TOOL_GENERATECOMMAND_H
#define LATTICE_TOOL_GENERATECOMMAND_H

#include "GenerateJob.h"

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>
#include <vector>

class GenerateCommand {
public:
  // Adds the subcommand and its options to app.
  explicit GenerateCommand(CLI::App& app);

  // Whether the command line named this command.
  bool Parsed() const { return Command->parsed(); }
  // Throws CLI::ValidationError for options that do not go together.
  void Validate() const;
  // Runs the job and prints its report on out. Throws the job's one-line errors.
  void Run(std::ostream& out) const;

  // The report as the line the tool prints.
  static std::string ReportText(const LatticeJobs::GenerateReport& report);

private:
  CLI::App* Command = nullptr;
  LatticeJobs::GenerateOptions Options;
  std::vector<std::uint32_t> Cells{10};
  std::vector<double> CellSize{1.0};
  std::string CellName = "bcc";
};

#endif
