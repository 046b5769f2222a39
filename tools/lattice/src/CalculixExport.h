// `export -o model.inp`: the frame problem `stiffness` solves, as a CalculiX deck (the jobs
// library's deck job). Its options join the export command's.
#ifndef LATTICE_TOOL_CALCULIXEXPORT_H
#define LATTICE_TOOL_CALCULIXEXPORT_H

#include "CalculixDeckJob.h"

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>

class CalculixExport {
public:
  // Adds the deck's options to the export subcommand.
  explicit CalculixExport(CLI::App& exporting);

  // Whether the export writes a deck (the deck job's LatticeJobs::WritesDeck).
  static bool Chosen(const std::string& output, const std::string& format);
  // Runs the deck job on input and output and prints its report. Throws the job's errors.
  void Run(const std::string& input, const std::string& output, std::ostream& out) const;

private:
  // The job's options record, the command line parsed into it; its defaults are the options'.
  LatticeJobs::DeckOptions Options;
};

#endif
