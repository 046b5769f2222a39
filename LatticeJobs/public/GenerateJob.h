// The generate job: a block of unit cells, joined into one lattice (the default) or stamped as a
// pattern lattice whose cells are never joined, built within the memory budget and saved.
#ifndef LATTICEJOBS_GENERATEJOB_H
#define LATTICEJOBS_GENERATEJOB_H

#include "LatticeJobsExport.h"
#include "RadiusOptions.h"

#include "Interrupter.h"
#include "LatticeNBModel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace LatticeJobs {

struct GenerateOptions {
  // A built-in cell by name (cubic, bcc, fcc, octet, diamond, kelvin), or else the cell of the
  // JSON file CellFile when that is not empty.
  std::string Cell = "bcc";
  std::string CellFile;
  // Cells along x, y and z, and the cell's edges.
  std::array<std::uint32_t, 3> Cells{10, 10, 10};
  std::array<double, 3> CellSize{1.0, 1.0, 1.0};
  // The block's lowest corner.
  std::array<double, 3> Origin{0.0, 0.0, 0.0};
  RadiusOptions Radii;
  // Stamps the cell as a pattern lattice instead of joining the cells (no grading).
  bool Stamp = false;
  // The lattice file RunGenerate writes.
  std::string Output = "lattice.zms";
};

// What the block will hold and the memory it takes, worked out before anything is built.
struct GeneratePlan {
  // "NX x NY x NZ CELL cells", the block as messages name it.
  std::string Block;
  std::string CellName;
  std::uint64_t Nodes = 0;
  std::uint64_t Beams = 0;
  // The peak bytes of building the block, and what saving it adds.
  std::uint64_t BuildBytes = 0;
  std::uint64_t SaveBytes = 0;
};

struct GenerateReport {
  std::string Output;
  std::array<std::uint32_t, 3> Cells{0, 0, 0};
  std::string CellName;
  bool Stamped = false;
  std::uint64_t Nodes = 0;
  std::uint64_t Beams = 0;
};

// The block and its report.
struct GeneratedLattice {
  std::unique_ptr<LatticeNBModel> Lattice;
  GenerateReport Report;
};

// The plan for options. Throws JobError for an unknown cell, an unreadable cell file or a
// setting out of range (a JSON cell file is read here, within its size bound).
LATTICEJOBS_API GeneratePlan PlanGenerate(const GenerateOptions& options);

// Builds the block (Output is not written), after refusing with the plan's figures
// (LatticeMemory::InsufficientMemory) what the budget cannot hold. Progress: one stage,
// "building ..." or "stamping ...", checked per layer of cells; Interrupted leaves nothing.
LATTICEJOBS_API GeneratedLattice BuildGenerate(const GenerateOptions& options,
                                               LatticeProgress::Interrupter& progress);

// Builds the block and saves it to Output, the save counted in the budget too. Throws JobError
// for an output that is another format's name or the cell file itself.
LATTICEJOBS_API GenerateReport RunGenerate(const GenerateOptions& options,
                                           LatticeProgress::Interrupter& progress);

} // namespace LatticeJobs

#endif
