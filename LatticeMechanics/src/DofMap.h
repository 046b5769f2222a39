// DofMap: the frame's degrees of freedom, six per node, and the unknowns they are solved for.
#ifndef LATTICEMECHANICS_DOFMAP_H
#define LATTICEMECHANICS_DOFMAP_H

#include <Eigen/Dense>

#include <cstdint>
#include <vector>

namespace LatticeMechanics {

// u = Offsets + P w, where P picks unknown Equation[d] of w for degree of freedom d (none where
// Equation[d] < 0). Loads are the external forces, one column per case like Offsets.
//
// Slots group the degrees of freedom six at a time: node n's component k is component k of slot
// Slot[n]. Every node has a slot of its own, except in the periodic case where the nodes tied
// together share one (their representative's, whose position is SlotNode's).
struct DofMap {
  std::vector<std::int64_t> Equation;
  Eigen::MatrixXd Offsets;
  Eigen::MatrixXd Loads;
  std::int64_t Unknowns = 0;
  std::vector<std::uint32_t> Slot;
  std::vector<std::uint32_t> SlotNode;
};

} // namespace LatticeMechanics

#endif
