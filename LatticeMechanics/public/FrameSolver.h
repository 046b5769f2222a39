// FrameSolver: a lattice solved as a 3-D frame. Every beam is one 12-degree-of-freedom beam
// element of circular section, rigidly joined at the nodes; the system is assembled in parallel
// and solved in process.
//
// A beam's stiffness is the inverse of its exact flexibility: the complementary energy of axial
// force, shear (Timoshenko, circular shear coefficient 6(1 + nu) / (7 + 6 nu)), torsion and
// bending integrated along the beam. A prismatic beam's element is exact; a tapered beam (two
// end radii, the radius linear along it) is integrated with 16-point Gauss-Legendre quadrature,
// exact to about 1e-12 for end radii within a factor of 4 of each other. No beam is split.
#ifndef LATTICEMECHANICS_FRAMESOLVER_H
#define LATTICEMECHANICS_FRAMESOLVER_H

#include "LatticeMechanicsExport.h"
#include "MechanicsResult.h"
#include "MechanicsSettings.h"

class LatticeNBModel;
namespace LatticeProgress {
class Interrupter;
}

namespace LatticeMechanics {

namespace FrameSolver {

// Throws MechanicsError, one line, when a setting is out of range (modulus not positive,
// Poisson's ratio outside (-1, 0.5), ...).
LATTICEMECHANICS_API void CheckSettings(const MechanicsSettings& settings);

// The memory the solve will take, from the lattice's counts alone; nothing large is allocated.
// Throws as CheckSettings does.
LATTICEMECHANICS_API MemoryEstimate Estimate(const LatticeNBModel& lattice,
                                             const MechanicsSettings& settings);

// Solves the settings' load case. Refuses with MechanicsError, one line each: bad settings, a
// beam of zero length or zero radius, a face without nodes, a lattice that is not periodic
// (naming the first unmatched node), parts of the lattice no support holds (how many parts and
// nodes), a load set without nodes, and a solve whose memory does not fit (with the figure).
// Progress names "assembling", "factorising" and "solving"; an interruption throws
// LatticeProgress::Interrupted.
LATTICEMECHANICS_API MechanicsResult Solve(const LatticeNBModel& lattice,
                                           const MechanicsSettings& settings,
                                           LatticeProgress::Interrupter& progress);

} // namespace FrameSolver

} // namespace LatticeMechanics

#endif
