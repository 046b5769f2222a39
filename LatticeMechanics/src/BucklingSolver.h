// BucklingSolver: the lowest linear buckling load factors of a frame, K x = -lambda K_G x, found
// as the largest eigenvalues mu = 1 / lambda of -K_G x = mu K x by Spectra's Lanczos iteration,
// each step solving with the stiffness's own factorisation (the inverse of the shifted problem
// at shift zero).
#ifndef LATTICEMECHANICS_BUCKLINGSOLVER_H
#define LATTICEMECHANICS_BUCKLINGSOLVER_H

#include "BeamElement.h"
#include "LinearSolver.h"

#include <Eigen/Dense>

#include <vector>

namespace LatticeProgress {
class Interrupter;
}

namespace LatticeMechanics {

class BucklingSolver {
public:
  struct Modes {
    // Ascending positive load factors.
    std::vector<double> Factors;
    // The unknowns' part of each mode, in the order of Factors.
    std::vector<Eigen::VectorXd> Vectors;
  };

  // The geometric stiffness of a beam of length and axial force (tension positive), in its own
  // axes: the consistent matrix of cubic bending shape functions, with the torsional term of a
  // circular section of the given radius.
  static BeamElement::Matrix12 LocalGeometricStiffness(double length, double axialForce,
                                                       double radius);

  // The count lowest positive factors of stiffness (upper triangle, factorised by solver) and
  // geometric (upper triangle). Throws MechanicsError when the iteration does not converge.
  static Modes Solve(const LinearSolver::Matrix& stiffness, const LinearSolver::Matrix& geometric,
                     LinearSolver& solver, unsigned count, LatticeProgress::Interrupter& progress);
};

} // namespace LatticeMechanics

#endif
