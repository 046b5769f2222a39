// The fill job: a solid (a closed STL or 3MF mesh) filled with a joined lattice trimmed at its
// surface, within the memory budget, measured against the part and saved.
#ifndef LATTICEJOBS_FILLJOB_H
#define LATTICEJOBS_FILLJOB_H

#include "LatticeJobsExport.h"
#include "RadiusOptions.h"

#include "Interrupter.h"
#include "LatticeNBModel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace LatticeDesign {
class MeshSolid;
class UnitCell;
} // namespace LatticeDesign

namespace LatticeJobs {

struct FillOptions {
  // The solid's file: .stl (binary or ASCII) or .3mf.
  std::string Solid;
  // A built-in cell by name, or else the cell of the JSON file CellFile when that is not empty.
  std::string Cell = "bcc";
  std::string CellFile;
  // The cell's edges; a cell corner lies at Origin; the lattice's turn about x, then y, then
  // z, in degrees, around Origin.
  std::array<double, 3> CellSize{1.0, 1.0, 1.0};
  std::array<double, 3> Origin{0.0, 0.0, 0.0};
  std::array<double, 3> Rotation{0.0, 0.0, 0.0};
  RadiusOptions Radii;
  // Pieces of beams shorter than this are left out.
  double MinLength = 0.0;
  // Stubs cut at the surface shorter than this are left out (whole beams kept); 0 keeps them.
  double MinStub = 0.0;
  // Keep only the largest connected part.
  bool LargestPart = false;
  // The lattice file RunFill writes.
  std::string Output;
};

// A solid and a cell a host holds already (read once, filled often), taken by the fills in place
// of FillOptions' Solid file and Cell or CellFile: what is left null comes from the options. Both
// must outlive the call; the plan and the budget count the solid's memory as a read one's.
struct FillInputs {
  // The solid to fill, the volume its surface encloses and the name the report and messages give
  // it (a path, or what it was made from).
  const LatticeDesign::MeshSolid* Solid = nullptr;
  double SolidVolume = 0.0;
  std::string SolidName;
  // The cell to fill with.
  const LatticeDesign::UnitCell* Cell = nullptr;
};

// What the fill will build and the memory it takes, worked out from the solid before the
// lattice is built.
struct FillPlan {
  std::uint64_t Triangles = 0;
  double PartVolume = 0.0;
  std::uint64_t BoxCells = 0;
  std::uint64_t Nodes = 0;
  std::uint64_t Beams = 0;
  // The peak bytes of the fill (the solid included), and what saving it adds.
  std::uint64_t FillBytes = 0;
  std::uint64_t SaveBytes = 0;
};

struct FillReport {
  std::string Solid;
  // Lines for the host to warn with, each naming the file: what the solid's reader passed over.
  std::vector<std::string> Warnings;
  std::string Output;
  std::string CellName;
  FillPlan Plan;
  std::uint64_t Nodes = 0;
  std::uint64_t Beams = 0;
  std::uint64_t Parts = 0;
  // What LargestPart dropped.
  std::uint64_t DroppedParts = 0;
  std::uint64_t DroppedNodes = 0;
  std::uint64_t DroppedBeams = 0;
  // The one relative density: the lattice's solid volume (overlaps counted once) over the
  // part's volume.
  double SolidVolume = 0.0;
  double RelativeDensity = 0.0;
};

struct FilledLattice {
  std::unique_ptr<LatticeNBModel> Lattice;
  FillReport Report;
};

// Reads the solid (refused first, with the figure, when the budget cannot hold it) and plans
// the fill. Throws JobError for a file of another extension, an unknown cell or a setting out
// of range, and the readers' one-line errors for a solid they cannot read.
LATTICEJOBS_API FillPlan PlanFill(const FillOptions& options);
// PlanFill with the solid and the cell that held gives; nothing of those is read.
LATTICEJOBS_API FillPlan PlanFill(const FillOptions& options, const FillInputs& held);

// Reads the solid, plans, refuses what the budget cannot hold and fills (Output is not
// written). Progress: the stage "filling", checked per thousandth of the box's blocks.
LATTICEJOBS_API FilledLattice BuildFill(const FillOptions& options,
                                        LatticeProgress::Interrupter& progress);
// BuildFill with the solid and the cell that held gives: the same plan, budget and fill, and
// the same lattice as from the solid's file and the cell's name.
LATTICEJOBS_API FilledLattice BuildFill(const FillOptions& options, const FillInputs& held,
                                        LatticeProgress::Interrupter& progress);

// Fills and saves to Output, the save counted in the budget too.
LATTICEJOBS_API FillReport RunFill(const FillOptions& options,
                                   LatticeProgress::Interrupter& progress);

} // namespace LatticeJobs

#endif
