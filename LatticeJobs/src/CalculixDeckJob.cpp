/*
 * Turns a lattice and the mechanical settings in the options into a CalculiX input deck.
 * DeckSettings is the one place where options become solver settings, including the load file when
 * one is named. RunDeck calls it before loading the lattice, and WriteDeck calls it again before
 * it opens the output, so a lattice already in memory gets the same checks. Warnings from loading
 * end up in the report.
 */
#include "CalculixDeckJob.h"

#include "FrameSolver.h"
#include "JobStage.h"
#include "LatticeFileJob.h"
#include "LoadFile.h"
#include "OutputStreamFile.h"
#include "PathNames.h"

namespace LatticeJobs {

// A named format wins over the extension: deck.txt with format INP is a deck, deck.inp with format
// vtk is not.
bool WritesDeck(const std::string& output, const std::string& format) {
  return format.empty() ? PathNames::LoweredExtension(output) == "inp"
                        : PathNames::Lowered(format) == "inp";
}

LatticeMechanics::MechanicsSettings DeckSettings(const DeckOptions& options) {
  using namespace LatticeMechanics;
  MechanicsSettings settings;
  settings.Solid = {options.Modulus, options.Poisson, options.Density};
  settings.Axis = SettingNames::AxisFromName(options.Axis);
  settings.Strain = options.Strain;
  if (!options.Loads.empty()) {
    settings.Case = LoadCase::Custom;
    settings.Loads = LoadFile::Read(options.Loads);
  }
  // Checked last, once the custom loads are in place, so that they are checked too.
  FrameSolver::CheckSettings(settings);
  return settings;
}

DeckReport WriteDeck(const LatticeNBModel& lattice, const DeckOptions& options,
                     LatticeProgress::Interrupter& progress) {
  const LatticeMechanics::MechanicsSettings settings = DeckSettings(options);
  DeckReport report;
  report.Output = options.Output;
  report.Beams = lattice.NumBeams();
  report.ElementsPerBeam = options.ElementsPerBeam;
  report.Case =
      options.Loads.empty() ? "axial case along " + options.Axis : "loads of " + options.Loads;
  JobStage stage(progress, "writing " + options.Output);
  WriteThroughStream(options.Output, progress, [&](std::ostream& file) {
    LatticeMechanics::CalculixDeck::Write(lattice, settings, options.ElementsPerBeam, file);
  });
  return report;
}

DeckReport RunDeck(const DeckOptions& options, LatticeProgress::Interrupter& progress) {
  // The result is dropped: the call is made so that bad settings or loads stop the job before a
  // large lattice is read.
  DeckSettings(options);
  PathNames::RefuseOutputOverInput(options.Output, {options.Input, options.Loads});
  LoadedLattice loaded = LoadLattice(options.Input, progress);
  DeckReport report = WriteDeck(*loaded.Lattice, options, progress);
  report.Warnings = std::move(loaded.Warnings);
  return report;
}

} // namespace LatticeJobs
