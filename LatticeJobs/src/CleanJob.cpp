/*
 * Removes unwanted beams and small parts from a lattice through the design library, and reports
 * what changed. CleanLattice and RunClean share Clean, which asks the memory budget, runs the
 * cleaner and fills the report. They differ in the save flag, which adds the cost of writing the
 * result to the budget. RunClean also loads the input and saves the result.
 */
#include "CleanJob.h"

#include "AvailableMemory.h"
#include "CountsText.h"
#include "DesignError.h"
#include "JobError.h"
#include "JobStage.h"
#include "LatticeCleaning.h"
#include "LatticeFileBytes.h"
#include "LatticeFileJob.h"
#include "MemoryCosts.h"
#include "PathNames.h"

#include <utility>

namespace {

// Scratch bytes per node and per beam besides the new model, from the tables the cleaner keeps:
// its beam ends, beam records and per-node flags and counts.
constexpr std::uint64_t CleanBytesPerNode = 4 + 4 + 4 + 1;
constexpr std::uint64_t CleanBytesPerBeam = 8 + 8 + 8 + 1;

// Translates the job's options into the library's own settings. The two Dangling enums are
// separate types, so they are mapped by name; whatever is neither Keep nor Once becomes
// Repeatedly.
LatticeDesign::CleanSettings SettingsOf(const LatticeJobs::CleanOptions& options) {
  using Dangling = LatticeDesign::CleanSettings::Dangling;
  LatticeDesign::CleanSettings settings;
  settings.RemoveZeroLength = options.RemoveZeroLength;
  settings.ZeroLength = options.ZeroLength;
  settings.MinPartNodes = options.MinPartNodes;
  settings.DanglingBeams =
      options.DanglingBeams == LatticeJobs::CleanOptions::Dangling::Keep   ? Dangling::Keep
      : options.DanglingBeams == LatticeJobs::CleanOptions::Dangling::Once ? Dangling::Once
                                                                           : Dangling::Repeatedly;
  return settings;
}

} // namespace

namespace LatticeJobs {

// For 1000 nodes and 2000 beams the tables take 13 x 1000 + 25 x 2000 = 63000 bytes, on top of two
// models of that size.
std::uint64_t CleanBytes(std::uint64_t nodes, std::uint64_t beams, bool save) {
  // The input held, the result at most as large, the cleaner's tables and the save.
  const std::uint64_t work = LatticeMemory::Plus(
      LatticeMemory::Plus(LatticeMemory::Times(2, LatticeMemory::ModelBytes(nodes, beams)),
                          LatticeMemory::Times(CleanBytesPerNode, nodes)),
      LatticeMemory::Times(CleanBytesPerBeam, beams));
  return save ? LatticeMemory::Plus(work, SaveBytes(nodes, beams)) : work;
}

namespace {

CleanedLattice Clean(const LatticeNBModel& lattice, const CleanOptions& options,
                     const std::string& what, LatticeProgress::Interrupter& progress, bool save) {
  // The try also covers the conversion of settings and the budget request. Only DesignError is
  // turned into JobError; other exceptions pass through unchanged.
  try {
    LatticeMemory::Require(CleanBytes(lattice.NumNodes(), lattice.NumBeams(), save),
                           "cleaning " + what + " (" +
                               CountsText(lattice.NumNodes(), lattice.NumBeams()) + ")");
    CleanedLattice cleaned;
    {
      JobStage stage(progress, "cleaning " + what);
      LatticeDesign::CleanResult result =
          LatticeDesign::CleanLattice(lattice, SettingsOf(options), progress);
      cleaned.Lattice = std::move(result.Lattice);
      // Assigns only the library's part of the report; the fields the job adds are filled below.
      static_cast<LatticeDesign::CleanReport&>(cleaned.Report) = result.Report;
    }
    CleanReport& figures = cleaned.Report;
    // Counted on the new lattice, so these are the figures after cleaning.
    figures.Nodes = cleaned.Lattice->NumNodes();
    figures.Beams = cleaned.Lattice->NumBeams();
    figures.MinPartNodes = options.MinPartNodes;
    return cleaned;
  } catch (const LatticeDesign::DesignError& error) {
    throw JobError(error.what());
  }
}

} // namespace

CleanedLattice CleanLattice(const LatticeNBModel& lattice, const CleanOptions& options,
                            const std::string& what, LatticeProgress::Interrupter& progress) {
  return Clean(lattice, options, what, progress, false);
}

CleanReport RunClean(const CleanOptions& options, LatticeProgress::Interrupter& progress) {
  // An empty output means the input is replaced, which is why output and input may be the same
  // path here. The input is loaded in full before the save begins.
  const std::string output = options.Output.empty() ? options.Input : options.Output;
  // Done before loading, so that an unsuitable output name costs no work.
  PathNames::RefuseOtherFormat(output);
  const LoadedLattice loaded = LoadLattice(options.Input, progress);
  // The budget is asked for the save as well, so a lack of memory for it shows before the cleaning
  // starts.
  CleanedLattice cleaned = Clean(*loaded.Lattice, options, options.Input, progress, true);
  SaveLattice(*cleaned.Lattice, output, progress);
  cleaned.Report.Output = output;
  return cleaned.Report;
}

} // namespace LatticeJobs
