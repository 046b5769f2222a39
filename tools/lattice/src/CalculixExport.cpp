/*
 * Adds the options of a CalculiX deck to an existing export command and hands the parsed values to
 * the deck job. The constructor ties the options to the members of one options record, which the
 * command line fills; Run then joins the paths to a copy of it, runs the job and prints a line
 * from its report.
 */
#include "CalculixExport.h"

#include "LatticeFile.h"
#include "StageProgress.h"

// The options keep references to the members of Options, so this object must stay in place until
// the command line is parsed. Defaults shown in the help are captured from the record as it stands
// here.
CalculixExport::CalculixExport(CLI::App& exporting) {
  const std::string group = "CalculiX deck (.inp)";
  exporting.add_option("--modulus", Options.Modulus, "Deck: Young's modulus of the solid")
      ->capture_default_str()
      ->group(group);
  exporting.add_option("--poisson", Options.Poisson, "Deck: Poisson's ratio of the solid")
      ->capture_default_str()
      ->group(group);
  exporting.add_option("--density", Options.Density, "Deck: density of the solid")
      ->capture_default_str()
      ->group(group);
  exporting.add_option("--axis", Options.Axis, "Deck: loading axis of the axial case")
      ->capture_default_str()
      ->group(group);
  exporting.add_option("--strain", Options.Strain, "Deck: strain of the axial case")
      ->capture_default_str()
      ->group(group);
  exporting
      .add_option("--loads", Options.Loads, "Deck: supports and loads from a JSON file instead")
      ->group(group);
  exporting
      .add_option("--elements-per-beam", Options.ElementsPerBeam, "Deck: B32 elements per beam")
      ->capture_default_str()
      ->group(group);
}

bool CalculixExport::Chosen(const std::string& output, const std::string& format) {
  return LatticeJobs::WritesDeck(output, format);
}

void CalculixExport::Run(const std::string& input, const std::string& output,
                         std::ostream& out) const {
  // Run is const and the parsed record holds no paths, so they are set on a copy.
  LatticeJobs::DeckOptions options = Options;
  options.Input = input;
  options.Output = output;
  StageProgress progress("lattice export");
  const LatticeJobs::DeckReport report = LatticeJobs::RunDeck(options, progress);
  LatticeFile::Warn(report.Warnings);
  out << "wrote " << report.Output << ": CalculiX deck, " << report.Beams << " beams of "
      << report.ElementsPerBeam << " B32 elements, " << report.Case << '\n';
}
