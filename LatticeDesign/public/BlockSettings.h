// A block of joined cells: its cells, their size, where it lies and the radii of its beams.
#ifndef LATTICEDESIGN_BLOCKSETTINGS_H
#define LATTICEDESIGN_BLOCKSETTINGS_H

#include <cstdint>
#include <functional>
#include <optional>

namespace LatticeDesign {

struct BlockSettings {
  // Cells along x, y and z, each at least 1.
  std::uint32_t Cells[3] = {10, 10, 10};
  // The cell's edge along x, y and z, each a positive finite number.
  double CellSize[3] = {1.0, 1.0, 1.0};
  // Where the block's lowest corner lies.
  double Origin[3] = {0.0, 0.0, 0.0};
  // The radius at the nodes on the cell's corners, and at every other node, where neither the
  // cell nor NodeRadius gives one.
  double CornerRadius = 0.05;
  double InnerRadius = 0.05;
  // When set, the radius of each node, from its position (x, y, z); both ends of every beam
  // take the radius of their node. It overrides the cell's and the two radii above.
  std::function<double(double x, double y, double z)> NodeRadius;
  // When set, applied with SetMinRadius once the block is built: no radius lies below it.
  std::optional<double> MinRadius;
};

} // namespace LatticeDesign

#endif
