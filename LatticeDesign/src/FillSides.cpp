/*
 * Sorts blocks, cells and points of the lattice by their side of the solid. Blocks are tested
 * through a box around their turned corners, which is larger than a turned block: a clear answer
 * covers the whole block, while the opposite answer doesn't prove contact. Single points are
 * classified exactly to the frame's tolerance.
 */
#include "FillSides.h"

#include <algorithm>
#include <limits>

namespace LatticeDesign {

bool FillSides::CellIsClear(const Lattice& c) const {
  return BlockIsClear(c, {1, 1, 1});
}

bool FillSides::BlockIsOutside(const Lattice& first, const Lattice& count) const {
  if (!BlockIsClear(first, count)) {
    return false;
  }
  // Doubled so that the centre stays a whole number: with Steps 1, first 3 and count 1 it lies at
  // 3.5, and twice that is 7. With no surface in the block, the centre's side is the side of all
  // of it.
  const Lattice twice{(2 * first[0] + count[0]) * Box.Steps, (2 * first[1] + count[1]) * Box.Steps,
                      (2 * first[2] + count[2]) * Box.Steps};
  const Point a = Box.World({0, 0, 0});
  const Point b = Box.World(twice);
  // The block's centre: halfway from the lattice's first node to twice the centre.
  return !Solid.Inside({(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2});
}

bool FillSides::BlockIsClear(const Lattice& c, const Lattice& count) const {
  Point low{}, high{};
  low.fill(std::numeric_limits<double>::max());
  high.fill(-std::numeric_limits<double>::max());
  for (int corner = 0; corner < 8; ++corner) {
    // Each bit of corner picks the near or far end of one axis: 5 (binary 101) is far in x and z,
    // near in y.
    const Lattice g{(c[0] + (corner & 1) * count[0]) * Box.Steps,
                    (c[1] + ((corner >> 1) & 1) * count[1]) * Box.Steps,
                    (c[2] + ((corner >> 2) & 1) * count[2]) * Box.Steps};
    const Point p = Box.World(g);
    for (std::size_t axis = 0; axis < 3; ++axis) {
      low[axis] = std::min(low[axis], p[axis] - 2 * Box.Tolerance);
      high[axis] = std::max(high[axis], p[axis] + 2 * Box.Tolerance);
    }
  }
  return !Solid.MayTouch(low, high);
}

FillSides::Side FillSides::Classify(const Point& p) const {
  // Asked first, since within the tolerance rounding could tip the inside test either way.
  if (Solid.Near(p, Box.Tolerance)) {
    return Side::Surface;
  }
  return Solid.Inside(p) ? Side::Inside : Side::Outside;
}

} // namespace LatticeDesign
