// The info job: a lattice file loaded and measured (beam lengths, valences, strut and solid
// volume and the one relative density), and the measures as the tool's JSON.
#ifndef LATTICEJOBS_INFOJOB_H
#define LATTICEJOBS_INFOJOB_H

#include "LatticeJobsExport.h"

#include "Interrupter.h"
#include "LatticeMeasures.h"
#include "LatticeNBModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace LatticeJobs {

struct InfoOptions {
  // The lattice file to describe.
  std::string Input;
  // The part's volume the relative density is taken against; unset: the nodes' box.
  std::optional<double> PartVolume;
};

struct InfoReport {
  std::string Input;
  // Beam entries of the file the model refused, by reason, and the lines warning of them.
  std::uint64_t UnknownNodeBeams = 0;
  std::uint64_t RepeatedPairBeams = 0;
  std::vector<std::string> Warnings;
  LatticeDesign::LatticeMeasures Measures;
};

struct InfoResult {
  std::unique_ptr<LatticeNBModel> Lattice;
  InfoReport Report;
};

// The measures of lattice, the relative density over partVolume where given, else over the
// nodes' box. Progress: the stage "measuring" (the measure itself does not check; a stop asked
// for while it ran is honoured at its end).
LATTICEJOBS_API LatticeDesign::LatticeMeasures
MeasureLattice(const LatticeNBModel& lattice, std::optional<double> partVolume,
               LatticeProgress::Interrupter& progress);

// Loads Input (LoadLattice) and measures it.
LATTICEJOBS_API InfoResult RunInfo(const InfoOptions& options,
                                   LatticeProgress::Interrupter& progress);

// The measures as the JSON object `lattice info --json` prints under "measures" (the one table
// of their keys); figures that are undefined (no beam, a flat box) are null.
LATTICEJOBS_API std::string MeasuresJson(const LatticeDesign::LatticeMeasures& measures);

} // namespace LatticeJobs

#endif
