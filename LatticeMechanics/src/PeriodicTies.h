// PeriodicTies: the nodes of opposite faces of the nodes' extent matched by position, so that a
// periodic field can give them one set of unknowns.
#ifndef LATTICEMECHANICS_PERIODICTIES_H
#define LATTICEMECHANICS_PERIODICTIES_H

#include "FrameModel.h"

#include <cstdint>
#include <vector>

namespace LatticeMechanics {

class PeriodicTies {
public:
  // Matches every node on a face to a node on the opposite face, the two a box edge apart
  // within tolerance (a length). Throws MechanicsError naming the first node without a partner,
  // and when the tied lattice falls into more than one part.
  PeriodicTies(const FrameModel& frame, double tolerance);

  // The node that stands for node and every node tied to it (the lowest index among them).
  std::uint32_t Representative(std::uint32_t node) const { return Rep[node]; }

private:
  std::vector<std::uint32_t> Rep;
};

} // namespace LatticeMechanics

#endif
