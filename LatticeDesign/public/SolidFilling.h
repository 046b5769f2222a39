// Solid filling: a joined lattice trimmed to a solid.
//
// The lattice is generated over the solid's box, in blocks of cells so that the whole box is
// never held at once; blocks wholly outside the solid are not generated. Nodes inside the solid or
// on its surface are kept; a beam that crosses the surface is cut there, with a new node on the
// surface, and its pieces inside are kept. Beam ends at cut points take the radius their beam has
// there (linear between its two ends).
#ifndef LATTICEDESIGN_SOLIDFILLING_H
#define LATTICEDESIGN_SOLIDFILLING_H

#include "DesignProgress.h"
#include "LatticeDesignExport.h"
#include "MeshSolid.h"
#include "UnitCell.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class LatticeNBModel;

namespace LatticeDesign {

struct FillSettings {
  // The cell's edge along the lattice's x, y and z, each a positive finite number.
  std::array<double, 3> CellSize{1.0, 1.0, 1.0};
  // A cell corner of the lattice lies here.
  std::array<double, 3> Origin{0.0, 0.0, 0.0};
  // The lattice's turn about x, then y, then z, in degrees, around Origin.
  std::array<double, 3> RotationDegrees{0.0, 0.0, 0.0};
  // The radius at the cell's corner nodes and at its other nodes, where the cell gives none.
  double CornerRadius = 0.05;
  double InnerRadius = 0.05;
  // When set, the radius of every beam end, from its position (x, y, z); it overrides the
  // radii above and the cell's.
  std::function<double(double x, double y, double z)> NodeRadius;
  // When set, applied with SetMinRadius to the result: no radius lies below it.
  std::optional<double> MinRadius;
  // Pieces of beams shorter than this are left out (0 keeps every piece).
  double MinLength = 0.0;
  // Stubs (pieces of beams cut at the surface, an end where the beam crosses it) shorter than
  // this are left out, whole beams of the cell kept however short: 0 keeps every stub. A stub
  // shorter than the voxel a mesh is made at ends in a sphere of its radius past the surface.
  double MinStubLength = 0.0;
  // Keep only the connected part with the most nodes (the first of equals).
  bool LargestPartOnly = false;
};

// Points within this fraction of the shortest cell edge of the surface count as on it.
constexpr double FillTolerance = 1e-9;

// What a fill is expected to hold, worked out without filling.
struct FillEstimate {
  // Cells of the box the lattice is generated over.
  std::uint64_t BoxCells = 0;
  // Nodes and beams of the joined lattice over that box.
  std::uint64_t BoxNodes = 0;
  std::uint64_t BoxBeams = 0;
  // The share of the box the solid fills, and the nodes and beams of the result expected
  // from it (the cut beams' surface nodes included).
  double Share = 0.0;
  std::uint64_t Nodes = 0;
  std::uint64_t Beams = 0;
  // The bytes the result and the fill's own work need at their peak, besides the solid.
  std::uint64_t Bytes = 0;
};

// The estimate for filling solid, whose enclosed volume is volume, with cell as settings
// say. Throws DesignError for a setting out of range or a box needing more cells than the
// lattice coordinates number.
LATTICEDESIGN_API FillEstimate PlanFill(const UnitCell& cell, const MeshSolid& solid, double volume,
                                        const FillSettings& settings);

// The filled lattice: node ids from 0 in the order nodes were first kept, beam ids from 0.
// Throws as PlanFill does, DesignError when NodeRadius gives a radius that is not a positive
// finite number, and DesignError when no beam lies inside the solid. Progress advances
// through each block of the box as its nodes and beams are done (a thousandth at a time).
LATTICEDESIGN_API std::unique_ptr<LatticeNBModel> FillSolid(const UnitCell& cell,
                                                            const MeshSolid& solid,
                                                            const FillSettings& settings,
                                                            const ProgressCallback& progress = {});

// A fill and what keeping only the largest part dropped.
struct FilledSolid {
  std::unique_ptr<LatticeNBModel> Lattice;
  // The parts left out by LargestPartOnly, and the nodes and beams they held (0 without it).
  std::uint64_t DroppedParts = 0;
  std::uint64_t DroppedNodes = 0;
  std::uint64_t DroppedBeams = 0;
};

// FillSolid, with its report.
LATTICEDESIGN_API FilledSolid FillSolidReporting(const UnitCell& cell, const MeshSolid& solid,
                                                 const FillSettings& settings,
                                                 const ProgressCallback& progress = {});

} // namespace LatticeDesign

#endif
