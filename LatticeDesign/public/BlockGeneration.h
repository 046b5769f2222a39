// Block generation: a block of unit cells built as one joined lattice.
//
// Every node of the block is identified by its integer lattice coordinate (cell index x the
// cell's denominator plus the node's position in the cell), so nodes on shared corners, edges
// and faces exist once and beams on shared faces once, without any tolerance. Node ids run from
// 0 in the order the nodes are added (x fastest, then y, then z), beam ids from 0 likewise.
#ifndef LATTICEDESIGN_BLOCKGENERATION_H
#define LATTICEDESIGN_BLOCKGENERATION_H

#include "DesignProgress.h"
#include "LatticeDesignExport.h"
#include "UnitCell.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class LatticeNBModel;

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

// The nodes and beams the block will have, counted without building it.
struct BlockCounts {
  std::uint64_t Nodes = 0;
  std::uint64_t Beams = 0;
  // The bytes GenerateBlock holds besides the model while it builds (its table of node ids).
  std::uint64_t ScratchBytes = 0;
};

// Throws DesignError when a setting is out of range or the block needs more ids than 32 bits
// hold (so that CountBlock and GenerateBlock may then be called).
LATTICEDESIGN_API void CheckBlock(const UnitCell& cell, const BlockSettings& settings);
// The exact counts of the block GenerateBlock builds. Throws as CheckBlock does.
LATTICEDESIGN_API BlockCounts CountBlock(const UnitCell& cell, const BlockSettings& settings);
// The joined block. Throws as CheckBlock does, and DesignError when NodeRadius gives a radius that
// is not a positive finite number (naming the node's position). Progress counts cells.
LATTICEDESIGN_API std::unique_ptr<LatticeNBModel>
GenerateBlock(const UnitCell& cell, const BlockSettings& settings,
              const ProgressCallback& progress = {});

} // namespace LatticeDesign

#endif
