/*
 * Builds the stress stiffness of a single beam and solves the eigenproblem of the assembled frame.
 * Solve gives Spectra the negated geometric matrix as one operation and the stiffness, paired with
 * its solver, as the other, then inverts the eigenvalues it gets back into load factors. The
 * solver must already hold the factorisation of that same stiffness, because the iteration goes
 * through it repeatedly.
 */
#include "BucklingSolver.h"

#include "Interrupter.h"
#include "MechanicsError.h"
#include "ProgressStage.h"

#include <Spectra/MatOp/SparseSymMatProd.h>
#include <Spectra/SymGEigsSolver.h>

#include <algorithm>

namespace LatticeMechanics {

namespace {

// Spectra's B operation for the regular inverse mode: products with and solves by the stiffness.
class StiffnessOperation {
public:
  using Scalar = double;

  StiffnessOperation(const LinearSolver::Matrix& stiffness, LinearSolver& solver,
                     LatticeProgress::Interrupter& progress)
      : Stiffness(stiffness), Solver(solver), Progress(progress) {}

  Eigen::Index rows() const { return Stiffness.rows(); }
  Eigen::Index cols() const { return Stiffness.cols(); }

  // y = K^-1 x
  void solve(const double* in, double* out) const {
    const Eigen::Map<const Eigen::VectorXd> x(in, rows());
    Eigen::Map<Eigen::VectorXd>(out, rows()) = Solver.Solve(x, Progress);
  }
  // y = K x
  void perform_op(const double* in, double* out) const {
    const Eigen::Map<const Eigen::VectorXd> x(in, rows());
    // Only the upper triangle is stored, so the view mirrors it; a plain product would lose the
    // lower half. Skipping the temporary needs in and out to be different buffers.
    Eigen::Map<Eigen::VectorXd>(out, rows()).noalias() =
        Stiffness.selfadjointView<Eigen::Upper>() * x;
  }

private:
  const LinearSolver::Matrix& Stiffness;
  LinearSolver& Solver;
  LatticeProgress::Interrupter& Progress;
};

} // namespace

// Entries are filled in for a unit N / L and scaled by c at the end, so compression flips every
// sign. Rows 0 and 6, the axial translations, stay zero. With length 2 and force 10, c is 5, entry
// (1, 1) becomes 6 and entry (1, 5) becomes 1.
BeamElement::Matrix12 BucklingSolver::LocalGeometricStiffness(double length, double axialForce,
                                                              double radius) {
  const double L = length;
  const double c = axialForce / L;
  BeamElement::Matrix12 k = BeamElement::Matrix12::Zero();
  const auto set = [&k](int i, int j, double value) { k(i, j) = k(j, i) = value; };
  // v and rz (bending in the xy plane), then w and ry (xz plane, opposite coupling signs).
  set(1, 1, 1.2);
  set(1, 5, 0.1 * L);
  set(1, 7, -1.2);
  set(1, 11, 0.1 * L);
  set(5, 5, 2.0 * L * L / 15.0);
  set(5, 7, -0.1 * L);
  set(5, 11, -L * L / 30.0);
  set(7, 7, 1.2);
  set(7, 11, -0.1 * L);
  set(11, 11, 2.0 * L * L / 15.0);
  set(2, 2, 1.2);
  set(2, 4, -0.1 * L);
  set(2, 8, -1.2);
  set(2, 10, -0.1 * L);
  set(4, 4, 2.0 * L * L / 15.0);
  set(4, 8, 0.1 * L);
  set(4, 10, -L * L / 30.0);
  set(8, 8, 1.2);
  set(8, 10, 0.1 * L);
  set(10, 10, 2.0 * L * L / 15.0);
  // Torsion: the polar radius of gyration squared, r^2 / 2.
  const double polar = 0.5 * radius * radius;
  set(3, 3, polar);
  set(3, 9, -polar);
  set(9, 9, polar);
  return c * k;
}

BucklingSolver::Modes BucklingSolver::Solve(const LinearSolver::Matrix& stiffness,
                                            const LinearSolver::Matrix& geometric,
                                            LinearSolver& solver, unsigned count,
                                            LatticeProgress::Interrupter& progress) {
  const LatticeProgress::ProgressStage stage(progress, "buckling");
  const Eigen::Index n = stiffness.rows();
  const auto wanted = static_cast<Eigen::Index>(count);
  // Keeps the subspace below larger than the number of modes wanted: 6 unknowns allow at most 4
  // modes.
  if (wanted + 2 > n) {
    throw MechanicsError("the frame has " + std::to_string(n) + " unknowns: at most " +
                         std::to_string(std::max<Eigen::Index>(n - 2, 0)) +
                         " buckling modes can be found");
  }
  // Minus the geometric stiffness: compression gives positive eigenvalues.
  const LinearSolver::Matrix negated = -geometric;
  Spectra::SparseSymMatProd<double, Eigen::Upper> op(negated);
  StiffnessOperation bop(stiffness, solver, progress);
  // Twice the modes plus one, at least 20, never more than n: 3 modes of a large frame use 20
  // vectors, 30 modes use 61.
  const Eigen::Index subspace = std::min(n, std::max<Eigen::Index>(2 * wanted + 1, 20));
  Spectra::SymGEigsSolver<Spectra::SparseSymMatProd<double, Eigen::Upper>, StiffnessOperation,
                          Spectra::GEigsMode::RegularInverse>
      eigen(op, bop, wanted, subspace);
  eigen.init();
  // Sorted by signed value, not magnitude, so negative mu cannot displace the positive ones.
  eigen.compute(Spectra::SortRule::LargestAlge, 1000, 1e-10);
  if (eigen.info() != Spectra::CompInfo::Successful) {
    throw MechanicsError("the buckling eigenvalue iteration did not converge");
  }
  const Eigen::VectorXd values = eigen.eigenvalues();
  const Eigen::MatrixXd vectors = eigen.eigenvectors();
  Modes modes;
  // Largest mu first, so the load factors 1 / mu come ascending.
  for (Eigen::Index i = 0; i < values.size(); ++i) {
    // A mu of zero or below has no positive load factor, so fewer than count modes, even none, may
    // come back. A mu of 0.25 gives the factor 4.
    if (values[i] > 0.0) {
      modes.Factors.push_back(1.0 / values[i]);
      modes.Vectors.push_back(vectors.col(i));
    }
  }
  return modes;
}

} // namespace LatticeMechanics
