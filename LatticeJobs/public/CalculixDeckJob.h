// The CalculiX deck job: the frame problem the stiffness job solves (its axial case, or the
// supports and loads of a load file), written as a CalculiX input deck so that the answer can be
// checked with CalculiX's own solver.
#ifndef LATTICEJOBS_CALCULIXDECKJOB_H
#define LATTICEJOBS_CALCULIXDECKJOB_H

#include "LatticeJobsExport.h"

#include "CalculixDeck.h"
#include "Interrupter.h"
#include "LatticeNBModel.h"
#include "MechanicsSettings.h"
#include "SettingNames.h"

#include <cstdint>
#include <string>
#include <vector>

namespace LatticeJobs {

struct DeckOptions {
  // The lattice file RunDeck reads (.zms or .3mf), and the deck it writes.
  std::string Input;
  std::string Output;
  // The solid's Young's modulus (above 0), Poisson's ratio (inside (-1, 0.5)) and density.
  double Modulus = LatticeMechanics::MechanicsSettings().Solid.YoungsModulus;
  double Poisson = LatticeMechanics::MechanicsSettings().Solid.PoissonRatio;
  double Density = LatticeMechanics::MechanicsSettings().Solid.Density;
  // The axial case: its loading axis (x, y or z) and strain (positive stretches).
  std::string Axis =
      LatticeMechanics::SettingNames::AxisName(LatticeMechanics::MechanicsSettings().Axis);
  double Strain = LatticeMechanics::MechanicsSettings().Strain;
  // A JSON load file whose supports and loads replace the axial case; empty for none.
  std::string Loads;
  // B32 elements per beam, 1 to LatticeMechanics::CalculixDeck::DeckLimits::MostElementsPerBeam.
  int ElementsPerBeam = LatticeMechanics::CalculixDeck::DeckLimits::DefaultElementsPerBeam;
};

struct DeckReport {
  std::string Output;
  // Beams written, each as ElementsPerBeam elements.
  std::uint64_t Beams = 0;
  int ElementsPerBeam = 0;
  // The case written: "axial case along X", or "loads of FILE".
  std::string Case;
  // Lines for the host to warn with: the beam entries the lattice file's reader refused.
  std::vector<std::string> Warnings;
};

// Whether an export to output with format (empty: Output's extension) writes a deck: format
// "inp", or no format and an output ending in .inp, in any case.
LATTICEJOBS_API bool WritesDeck(const std::string& output, const std::string& format);

// The solver's settings for options (the load file read), checked. Throws
// LatticeMechanics::MechanicsError for a setting out of range or a load file it cannot read.
LATTICEJOBS_API LatticeMechanics::MechanicsSettings DeckSettings(const DeckOptions& options);

// Writes the deck of lattice to Output (Input is not read) through a temporary file renamed into
// place: an interruption or failure leaves no file and an older one untouched. Throws
// LatticeMechanics::MechanicsError for settings or a lattice the deck cannot hold, JobError when
// the file cannot be written. Progress: the stage "writing OUTPUT".
LATTICEJOBS_API DeckReport WriteDeck(const LatticeNBModel& lattice, const DeckOptions& options,
                                     LatticeProgress::Interrupter& progress);

// Checks the options, loads Input (LoadLattice) and writes its deck.
LATTICEJOBS_API DeckReport RunDeck(const DeckOptions& options,
                                   LatticeProgress::Interrupter& progress);

} // namespace LatticeJobs

#endif
