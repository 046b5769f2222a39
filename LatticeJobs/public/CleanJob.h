// The clean job: zero-length beams removed, and dangling beams and small parts where asked.
#ifndef LATTICEJOBS_CLEANJOB_H
#define LATTICEJOBS_CLEANJOB_H

#include "LatticeJobsExport.h"

#include "Interrupter.h"
#include "LatticeCleaning.h"
#include "LatticeNBModel.h"

#include <cstdint>
#include <memory>
#include <string>

namespace LatticeJobs {

struct CleanOptions {
  // The lattice file read and the one written (empty: the input again).
  std::string Input;
  std::string Output;
  // Beams no longer than ZeroLength are removed when RemoveZeroLength.
  bool RemoveZeroLength = true;
  double ZeroLength = 0.0;
  // Beams with an end no other beam meets: kept, removed once, or removed until none is left.
  enum class Dangling { Keep, Once, Repeatedly };
  Dangling DanglingBeams = Dangling::Keep;
  // Connected parts with fewer nodes than this are removed.
  std::uint32_t MinPartNodes = 0;
};

// What the design library's clean removed (its fields, under their names), and what the job adds.
struct CleanReport : LatticeDesign::CleanReport {
  std::string Output;
  std::uint64_t Nodes = 0;
  std::uint64_t Beams = 0;
  // The MinPartNodes the parts were measured against.
  std::uint32_t MinPartNodes = 0;
};

struct CleanedLattice {
  std::unique_ptr<LatticeNBModel> Lattice;
  CleanReport Report;
};

// The peak bytes of cleaning a lattice of that many nodes and beams: the input held, the result,
// the cleaner's tables; with save, what saving the result adds.
LATTICEJOBS_API std::uint64_t CleanBytes(std::uint64_t nodes, std::uint64_t beams, bool save);

// The cleaned copy of lattice (numbered again from 0), refused first when the budget cannot
// hold it ("cleaning WHAT (N nodes, M beams)"). Input and Output are not used.
LATTICEJOBS_API CleanedLattice CleanLattice(const LatticeNBModel& lattice,
                                            const CleanOptions& options, const std::string& what,
                                            LatticeProgress::Interrupter& progress);

// Loads Input, cleans it and saves the result to Output.
LATTICEJOBS_API CleanReport RunClean(const CleanOptions& options,
                                     LatticeProgress::Interrupter& progress);

} // namespace LatticeJobs

#endif
