// What a block of joined cells holds, counted without building it.
#ifndef LATTICEDESIGN_BLOCKCOUNTS_H
#define LATTICEDESIGN_BLOCKCOUNTS_H

#include <cstdint>

namespace LatticeDesign {

// The nodes and beams the block will have, counted without building it.
struct BlockCounts {
  std::uint64_t Nodes = 0;
  std::uint64_t Beams = 0;
  // The bytes GenerateBlock holds besides the model while it builds (its table of node ids).
  std::uint64_t ScratchBytes = 0;
};

} // namespace LatticeDesign

#endif
