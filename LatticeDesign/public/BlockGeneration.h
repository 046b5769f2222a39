// Block generation: a block of unit cells built as one joined lattice.
//
// Every node of the block is identified by its integer lattice coordinate (cell index x the
// cell's denominator plus the node's position in the cell), so nodes on shared corners, edges
// and faces exist once and beams on shared faces once, without any tolerance. Node ids run from
// 0 in the order the nodes are added (x fastest, then y, then z), beam ids from 0 likewise.
#ifndef LATTICEDESIGN_BLOCKGENERATION_H
#define LATTICEDESIGN_BLOCKGENERATION_H

#include "BlockCounts.h"
#include "BlockSettings.h"
#include "LatticeDesignExport.h"
#include "UnitCell.h"

#include <Interrupter.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class LatticeNBModel;

namespace LatticeDesign {

// Throws DesignError when a setting is out of range or the block needs more ids than 32 bits
// hold (so that CountBlock and GenerateBlock may then be called).
LATTICEDESIGN_API void CheckBlock(const UnitCell& cell, const BlockSettings& settings);
// The exact counts of the block GenerateBlock builds. Throws as CheckBlock does.
LATTICEDESIGN_API BlockCounts CountBlock(const UnitCell& cell, const BlockSettings& settings);
// The joined block. Throws as CheckBlock does, and DesignError when NodeRadius gives a radius that
// is not a positive finite number (naming the node's position). Progress: checks within the
// caller's stage as layers of cells are done.
LATTICEDESIGN_API std::unique_ptr<LatticeNBModel>
GenerateBlock(const UnitCell& cell, const BlockSettings& settings,
              LatticeProgress::Interrupter& progress);
// GenerateBlock without progress or a way to stop.
LATTICEDESIGN_API std::unique_ptr<LatticeNBModel> GenerateBlock(const UnitCell& cell,
                                                                const BlockSettings& settings);

} // namespace LatticeDesign

#endif
