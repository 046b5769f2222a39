// FillSides: which side of a fill's solid points, cells and blocks of its lattice lie on.
#ifndef LATTICEDESIGN_FILLSIDES_H
#define LATTICEDESIGN_FILLSIDES_H

#include "FillFrame.h"
#include "MeshSolid.h"

#include <cstdint>

namespace LatticeDesign {

class FillSides {
public:
  using Point = FillFrame::Point;
  using Lattice = FillFrame::Lattice;

  enum class Side : std::uint8_t { Outside, Inside, Surface };

  FillSides(const MeshSolid& solid, const FillFrame& frame) : Solid(solid), Box(frame) {}

  // Whether no triangle comes within the tolerance of the cell with lattice cell indices c.
  bool CellIsClear(const Lattice& c) const;
  // Whether no triangle comes within the tolerance of the cells from c, count of them along
  // each axis.
  bool BlockIsClear(const Lattice& c, const Lattice& count) const;
  // Whether those cells lie wholly outside the solid.
  bool BlockIsOutside(const Lattice& first, const Lattice& count) const;
  // On the surface (within the frame's tolerance), inside or outside.
  Side Classify(const Point& p) const;

  // The solid, for the queries the fill makes directly.
  const MeshSolid& Solid;
  const FillFrame& Box;
};

} // namespace LatticeDesign

#endif
