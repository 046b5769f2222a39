// What a clean removed.
#ifndef LATTICEDESIGN_CLEANREPORT_H
#define LATTICEDESIGN_CLEANREPORT_H

#include <cstdint>

namespace LatticeDesign {

// What a clean removed.
struct CleanReport {
  std::uint64_t ZeroLengthBeams = 0;
  std::uint64_t DanglingBeams = 0;
  // Nodes left without beams by the two removals above; nodes that had no beam in the input
  // stay unless their part is too small.
  std::uint64_t StrandedNodes = 0;
  // Parts removed for their size, and the nodes and beams they held.
  std::uint64_t SmallParts = 0;
  std::uint64_t SmallPartNodes = 0;
  std::uint64_t SmallPartBeams = 0;
};

} // namespace LatticeDesign

#endif
