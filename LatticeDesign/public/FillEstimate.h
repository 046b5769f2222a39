// What a fill is expected to hold, worked out without filling.
#ifndef LATTICEDESIGN_FILLESTIMATE_H
#define LATTICEDESIGN_FILLESTIMATE_H

#include <cstdint>

namespace LatticeDesign {

// What a fill is expected to hold, worked out without filling.
struct FillEstimate {
  // Cells of the box the lattice is generated over.
  std::uint64_t BoxCells = 0;
  // Nodes and beams of the joined lattice over that box.
  std::uint64_t BoxNodes = 0;
  std::uint64_t BoxBeams = 0;
  // The share of the box the solid fills, and the nodes and beams of the result expected
  // from it (the cut beams' surface nodes included).
  double Share = 0.0;
  std::uint64_t Nodes = 0;
  std::uint64_t Beams = 0;
  // The bytes the result and the fill's own work need at their peak, besides the solid.
  std::uint64_t Bytes = 0;
};

} // namespace LatticeDesign

#endif
