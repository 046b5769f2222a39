// The import job: the beam lattices of a 3MF package's build read as one lattice (the package
// counted and bounded before anything is expanded) and saved as a lattice file.
#ifndef LATTICEJOBS_IMPORTJOB_H
#define LATTICEJOBS_IMPORTJOB_H

#include "LatticeJobsExport.h"

#include "Interrupter.h"
#include "LatticeNBModel.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace LatticeJobs {

struct ImportOptions {
  // The 3MF package to read.
  std::string Input;
  // The lattice file to write; empty: Input with the extension .zms.
  std::string Output;
  // Where the reader's lines about parts the package names and lacks go as they are found
  // (before it may go on to refuse the package); empty: into the report's Warnings.
  std::function<void(const std::string&)> Warn;
};

struct ImportReport {
  std::string Input;
  std::string Output;
  std::uint64_t Nodes = 0;
  std::uint64_t Beams = 0;
  // Placements of mesh objects with beams by the build, each read once.
  std::uint64_t Meshes = 0;
  // Mesh objects with beams that no build item places, left out.
  std::uint64_t UnplacedMeshes = 0;
  // Beams dropped for joining two nodes another beam joins already.
  std::uint64_t DuplicateBeams = 0;
  // Radii read as the lattice's radius (NaN, negative or at least a billion), and radii of 0.
  std::uint64_t ReplacedRadii = 0;
  std::uint64_t ZeroRadii = 0;
  // Nodes whose coordinates are not finite.
  std::uint64_t NonFiniteNodes = 0;
  // One line per finding above and per part the package names and lacks, each naming the
  // file, for the host to warn with.
  std::vector<std::string> Warnings;
};

struct ImportedLattice {
  std::unique_ptr<LatticeNBModel> Lattice;
  ImportReport Report;
};

// Reads the beam lattices of the 3MF package at path (Output is not set). Throws JobError when
// it is missing, not a 3MF package or holds no placed beam lattice (or the build has no 3MF
// support), LatticeMemory::InsufficientMemory, naming the counts, when the expanded build does
// not fit the budget. Progress: the stage "reading PATH". warn as ImportOptions::Warn.
LATTICEJOBS_API ImportedLattice
ReadThreeMfLattice(const std::string& path, LatticeProgress::Interrupter& progress,
                   const std::function<void(const std::string&)>& warn = {});

// Reads Input and saves the lattice to Output (refusing an Output that is Input or names
// another format).
LATTICEJOBS_API ImportReport RunImport(const ImportOptions& options,
                                       LatticeProgress::Interrupter& progress);

// Writes lattice as a 3MF beam lattice to path through a temporary file renamed into place,
// after checking that the format holds it; returns the beams left out for having both ends at
// one node. Throws JobError. Progress: the stage "writing PATH".
LATTICEJOBS_API std::uint64_t WriteThreeMfLattice(const LatticeNBModel& lattice,
                                                  const std::string& path,
                                                  LatticeProgress::Interrupter& progress);

} // namespace LatticeJobs

#endif
