// What mapping a cell into a mesh may build, worked out before mapping.
#ifndef LATTICEDESIGN_CONFORMALESTIMATE_H
#define LATTICEDESIGN_CONFORMALESTIMATE_H

#include <cstdint>

namespace LatticeDesign {

// The most the lattice can hold, before nodes and beams on shared faces are counted once.
struct ConformalEstimate {
  std::uint64_t Nodes = 0;
  std::uint64_t Beams = 0;
  // The bytes the result and the mapping's tables need at their peak, besides the mesh.
  std::uint64_t Bytes = 0;
};

} // namespace LatticeDesign

#endif
