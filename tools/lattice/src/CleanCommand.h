// The `clean` command: zero-length beams removed from a lattice file, and dangling beams and
// small parts where asked.
#ifndef LATTICE_TOOL_CLEANCOMMAND_H
#define LATTICE_TOOL_CLEANCOMMAND_H

#include "CleanJob.h"

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>

class CleanCommand {
public:
  // Adds the subcommand and its options to app.
  explicit CleanCommand(CLI::App& app);

  // Whether the command line named this command.
  bool Parsed() const { return Command->parsed(); }
  // Runs the job and prints its report on out. Throws the job's one-line errors.
  void Run(std::ostream& out) const;

  // The report as the line the tool prints.
  static std::string ReportText(const LatticeJobs::CleanReport& report);

private:
  CLI::App* Command = nullptr;
  LatticeJobs::CleanOptions Options;
  bool Dangling = false;
  bool Repeat = false;
};

#endif
