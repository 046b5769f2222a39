// FillFrame: where a fill's lattice lies. The settings checked, the lattice's turn and origin,
// the cells over the solid's box, how lattice coordinates (in steps of 1 / the cell's
// denominator from the box's first cell) lie in space, and the blocks the box is filled in.
#ifndef LATTICEDESIGN_FILLFRAME_H
#define LATTICEDESIGN_FILLFRAME_H

#include "MeshSolid.h"
#include "SolidFilling.h"
#include "UnitCell.h"

#include <array>
#include <cstdint>

namespace LatticeDesign {

class FillFrame {
public:
  using Point = MeshSolid::Point;
  using Lattice = std::array<std::int64_t, 3>;

  // Lattice coordinates are packed 21 bits per axis: the box numbers fewer steps than this.
  static constexpr std::int64_t CoordinateLimit = std::int64_t{1} << 21;

  // Throws DesignError for a setting out of range or a box with more cells than the lattice
  // coordinates number.
  FillFrame(const UnitCell& cell, const MeshSolid& solid, const FillSettings& settings);

  // The point in space at lattice coordinates g.
  Point World(const Lattice& g) const;
  // The cells of one block: TileCells x TileCells across and as many layers as make up
  // BlockCellCount, few enough to hold beside the result.
  Lattice BlockCells() const;

  // The lattice's turn (rows: space axes, columns: lattice axes) and origin.
  std::array<std::array<double, 3>, 3> Turn{};
  Point Origin{};
  // The cell's edges.
  std::array<double, 3> Size{};
  // The box's first cell, in cells from the origin, and its cells along each axis.
  Lattice Low{};
  Lattice Cells{};
  // Lattice steps per cell edge (the cell's denominator).
  std::int64_t Steps = 1;
  // Points this near the surface count as on it: a fraction of the shortest cell edge, or of
  // the solid, whichever is smaller.
  double Tolerance = 0.0;
};

} // namespace LatticeDesign

#endif
