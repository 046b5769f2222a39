// Small lattices and settings the mechanics tests share.
#ifndef LATTICEMECHANICS_TESTS_MECHANICSFIXTURES_H
#define LATTICEMECHANICS_TESTS_MECHANICSFIXTURES_H

#include "MechanicsResult.h"
#include "MechanicsSettings.h"

#include <array>
#include <memory>
#include <string>

class LatticeNBModel;

namespace MechanicsFixtures {

// One beam from start to end with the two radii (ids 0 and 1).
std::unique_ptr<LatticeNBModel> SingleBeam(const std::array<double, 3>& start,
                                           const std::array<double, 3>& end, double startRadius,
                                           double endRadius);
// A joined block of n x n x n built-in cells of edge 1 and radius r.
std::unique_ptr<LatticeNBModel> Block(const std::string& cell, unsigned n, double radius);
// A set holding every component of the nodes within 1e-9 of p at value 0.
LatticeMechanics::NodeSetLoad Clamp(const std::array<double, 3>& p);
// A set loading the nodes within 1e-9 of p with a force and moment.
LatticeMechanics::NodeSetLoad Load(const std::array<double, 3>& p,
                                   const std::array<double, 6>& force);
// Solve with a silent Interrupter.
LatticeMechanics::MechanicsResult Solve(const LatticeNBModel& lattice,
                                        const LatticeMechanics::MechanicsSettings& settings);

} // namespace MechanicsFixtures

#endif
