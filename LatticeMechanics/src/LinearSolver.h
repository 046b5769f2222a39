// LinearSolver: the frame's symmetric positive definite system, solved by CHOLMOD's sparse
// Cholesky factorisation where its factor fits in the memory allowed (or as the settings
// choose). Where it does not, the system is left to PETSc's conjugate gradients (Deferred), or,
// in a library built without PETSc, solved by conjugate gradients with an incomplete Cholesky
// preconditioner.
#ifndef LATTICEMECHANICS_LINEARSOLVER_H
#define LATTICEMECHANICS_LINEARSOLVER_H

#include "MechanicsResult.h"
#include "MechanicsSettings.h"

#include <Eigen/Dense>
#include <Eigen/SparseCore>

#include <memory>
#include <string>

namespace LatticeProgress {
class Interrupter;
}

namespace LatticeMechanics {

class LinearSolver {
public:
  using Matrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;

  // Analyses upper (the system's upper triangle), fills in memory's factor figure, chooses the
  // path and factorises. Throws MechanicsError when neither path fits in memory (with the
  // figure) or the system is singular.
  LinearSolver(const Matrix& upper, const MechanicsSettings& settings, MemoryEstimate& memory,
               LatticeProgress::Interrupter& progress);
  ~LinearSolver();
  LinearSolver(const LinearSolver&) = delete;
  LinearSolver& operator=(const LinearSolver&) = delete;

  // The solutions of the columns of rhs. Throws MechanicsError when the iterative path does not
  // converge or a solution is not finite.
  Eigen::MatrixXd Solve(const Eigen::MatrixXd& rhs, LatticeProgress::Interrupter& progress);
  // Whether the direct path did not fit and the system is left to PETSc (nothing to solve here).
  bool Deferred() const;
  // Which path was chosen, as shown to users.
  const std::string& Name() const;
  // Conjugate-gradient iterations of the last Solve (0 for the direct path).
  std::uint32_t Iterations() const;

private:
  struct Implementation;
  std::unique_ptr<Implementation> Self;
};

} // namespace LatticeMechanics

#endif
