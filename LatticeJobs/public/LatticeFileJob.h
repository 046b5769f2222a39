// Loading and saving lattice files (.zms: one lattice written with LatticeStreamServices into a
// ZURMathStream, saved with the stream's own file encoding; .3mf: a 3MF beam lattice), within
// the memory budget.
#ifndef LATTICEJOBS_LATTICEFILEJOB_H
#define LATTICEJOBS_LATTICEFILEJOB_H

#include "LatticeJobsExport.h"

#include "Interrupter.h"
#include "LatticeNBModel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace LatticeJobs {

// A loaded lattice and the beam entries of the file that the model refused, by reason.
struct LoadedLattice {
  std::unique_ptr<LatticeNBModel> Lattice;
  // Entries naming a node id the file does not hold.
  std::uint64_t UnknownNodeBeams = 0;
  // Entries joining two nodes that an earlier entry joins already.
  std::uint64_t RepeatedPairBeams = 0;
  // One line per reason with refused entries, naming the file, for the host to warn with.
  std::vector<std::string> Warnings;
};

// Reads the lattice in path into a new model of the kind the file holds. Throws JobError,
// naming the file, when it is missing, unreadable, not a lattice file or damaged, and
// LatticeMemory::InsufficientMemory when it is larger than the budget allows. No more bytes are
// read than the file's size or, for a pipe or device, than the header's value count allows.
// The library's own lines about refused entries are kept off standard output. A path ending in
// .3mf (any case) is read as a 3MF package's beam lattices (ReadThreeMfLattice: counted and
// bounded before it is expanded), its findings in Warnings.
LATTICEJOBS_API LoadedLattice LoadLattice(const std::string& path,
                                          LatticeProgress::Interrupter& progress);

// Writes the lattice to path, beside it first and then renamed into place (OutputFile): an
// interruption or failure leaves no file and an older one untouched. Throws JobError. A path
// ending in .3mf gets a 3MF beam lattice (WriteThreeMfLattice), refused when a beam has both
// ends at one node (3MF cannot hold it).
LATTICEJOBS_API void SaveLattice(const LatticeNBModel& lattice, const std::string& path,
                                 LatticeProgress::Interrupter& progress);

} // namespace LatticeJobs

#endif
