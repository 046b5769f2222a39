// What a weld changed.
#ifndef LATTICEDESIGN_WELDREPORT_H
#define LATTICEDESIGN_WELDREPORT_H

#include <cstdint>

namespace LatticeDesign {

// What a weld changed.
struct WeldReport {
  // Nodes merged into another (the input's nodes less the output's).
  std::uint64_t MergedNodes = 0;
  // Beams whose two ends became one node, and beams that joined two nodes already joined.
  std::uint64_t CollapsedBeams = 0;
  std::uint64_t DuplicateBeams = 0;
};

} // namespace LatticeDesign

#endif
