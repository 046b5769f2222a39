// A filled lattice with what keeping only its largest part dropped.
#ifndef LATTICEDESIGN_FILLEDSOLID_H
#define LATTICEDESIGN_FILLEDSOLID_H

#include <cstdint>
#include <memory>

class LatticeNBModel;

namespace LatticeDesign {

// A fill and what keeping only the largest part dropped.
struct FilledSolid {
  std::unique_ptr<LatticeNBModel> Lattice;
  // The parts left out by LargestPartOnly, and the nodes and beams they held (0 without it).
  std::uint64_t DroppedParts = 0;
  std::uint64_t DroppedNodes = 0;
  std::uint64_t DroppedBeams = 0;
};

} // namespace LatticeDesign

#endif
