/*
 * Removes zero-length beams from a lattice file through the clean job, along with dangling beams
 * and small parts on request. Most options are parsed straight into the job's options record,
 * while two flags are kept apart because together they choose a single mode. Run joins them in a
 * copy of the record, runs the job and prints its report as one line.
 */
#include "CleanCommand.h"

#include "OptionChecks.h"
#include "StageProgress.h"

CleanCommand::CleanCommand(CLI::App& app) {
  Command = app.add_subcommand(
      "clean", "Remove zero-length beams, and dangling beams and small parts when asked.");
  Command->add_option("file", Options.Input, "Lattice file to read")->required();
  Command->add_option("-o,--output", Options.Output, "Lattice file to write (default: the input)");
  CLI::Option* danglingOption =
      Command->add_flag("--dangling", Dangling, "Remove the beams with an end no other beam meets");
  // Tied to the option above, so --repeat without --dangling is refused in parsing and Run need
  // not check for it.
  Command
      ->add_flag("--repeat", Repeat,
                 "With --dangling: again until none is left (whole hanging chains go)")
      ->needs(danglingOption);
  // The bounds span the whole range of a 32-bit unsigned count.
  Command
      ->add_option("--min-part", Options.MinPartNodes,
                   "Remove the connected parts with fewer nodes than this")
      ->check(CLI::Range(0u, 4294967295u));
  Command
      ->add_option("--zero-length", Options.ZeroLength,
                   "Beams no longer than this count as zero-length")
      ->check(OptionChecks::NonNegativeFinite())
      ->capture_default_str();
}

void CleanCommand::Run(std::ostream& out) const {
  using Mode = LatticeJobs::CleanOptions::Dangling;
  LatticeJobs::CleanOptions options = Options;
  // Two flags give three modes: neither keeps dangling beams, --dangling alone makes one pass, and
  // with --repeat the passes go on until none is left.
  options.DanglingBeams = !Dangling ? Mode::Keep : Repeat ? Mode::Repeatedly : Mode::Once;
  StageProgress progress("lattice clean");
  out << ReportText(LatticeJobs::RunClean(options, progress));
}

std::string CleanCommand::ReportText(const LatticeJobs::CleanReport& report) {
  return "wrote " + report.Output + ": " + std::to_string(report.Nodes) + " nodes, " +
         std::to_string(report.Beams) + " beams (removed " +
         std::to_string(report.ZeroLengthBeams) + " zero-length beams, " +
         std::to_string(report.DanglingBeams) + " dangling beams, " +
         std::to_string(report.StrandedNodes) + " nodes left without beams, " +
         std::to_string(report.SmallParts) + " parts below " + std::to_string(report.MinPartNodes) +
         " nodes with " + std::to_string(report.SmallPartNodes) + " nodes)\n";
}
