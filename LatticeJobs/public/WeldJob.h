// The weld job: the nodes of a lattice closer than a tolerance merged into one.
#ifndef LATTICEJOBS_WELDJOB_H
#define LATTICEJOBS_WELDJOB_H

#include "LatticeJobsExport.h"

#include "Interrupter.h"
#include "LatticeNBModel.h"
#include "LatticeWelding.h"

#include <cstdint>
#include <memory>
#include <string>

namespace LatticeJobs {

struct WeldOptions {
  // The lattice file read and the one written (empty: the input again).
  std::string Input;
  std::string Output;
  // Nodes closer than this become one; finite, at least 0.
  double Tolerance = 0.0;
};

// What the design library's weld changed (its fields, under their names), and what the job adds.
struct WeldReport : LatticeDesign::WeldReport {
  std::string Output;
  std::uint64_t Nodes = 0;
  std::uint64_t Beams = 0;
};

struct WeldedLattice {
  std::unique_ptr<LatticeNBModel> Lattice;
  WeldReport Report;
};

// The peak bytes of welding a lattice of that many nodes and beams: the input held, the result,
// the welder's tables; with save, what saving the result adds.
LATTICEJOBS_API std::uint64_t WeldBytes(std::uint64_t nodes, std::uint64_t beams, bool save);

// The welded copy of lattice (nodes and beams numbered again from 0), refused first when the
// budget cannot hold it ("welding WHAT (N nodes, M beams)"). Throws JobError for a bad tolerance.
LATTICEJOBS_API WeldedLattice WeldLattice(const LatticeNBModel& lattice, double tolerance,
                                          const std::string& what,
                                          LatticeProgress::Interrupter& progress);

// Loads Input, welds it and saves the result to Output.
LATTICEJOBS_API WeldReport RunWeld(const WeldOptions& options,
                                   LatticeProgress::Interrupter& progress);

} // namespace LatticeJobs

#endif
