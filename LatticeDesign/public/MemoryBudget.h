// The node and beam costs under the names the filler's estimate uses. The budget itself (what is
// available, the refusal with the figures, the costs) is LatticeMemory's, shared by every reader
// and builder; this record only forwards its figures.
#ifndef LATTICEDESIGN_MEMORYBUDGET_H
#define LATTICEDESIGN_MEMORYBUDGET_H

#include "MemoryCosts.h"

#include <cstdint>

namespace LatticeDesign {

struct MemoryBudget {
  // LatticeMemory::BytesPerNode and BytesPerBeam.
  static constexpr std::uint64_t BytesPerNode = LatticeMemory::BytesPerNode;
  static constexpr std::uint64_t BytesPerBeam = LatticeMemory::BytesPerBeam;
};

} // namespace LatticeDesign

#endif
