/*
 * The constructor picks the solving path and does the costly preparation once; Solve then reuses
 * it for each block of right-hand sides. A symbolic analysis gives the factor's size before its
 * numbers are computed, and that estimate against the available memory decides between CHOLMOD and
 * conjugate gradients. Which of Factor and Cg is set records the choice, and Solve branches on it.
 * In a build with PETSc neither is left when the direct path is not taken, so Deferred must be
 * checked before Solve.
 */
#include "LinearSolver.h"

#include "BlasThreads.h"
#include "Interrupter.h"
#include "MechanicsError.h"
#include "ProgressStage.h"

#include <Eigen/CholmodSupport>
#include <Eigen/IterativeLinearSolvers>

#include <cmath>
#include <sstream>

namespace LatticeMechanics {

namespace {

std::string GigabytesText(std::uint64_t bytes) {
  std::ostringstream text;
  text.precision(3);
  text << static_cast<double>(bytes) / 1e9 << " GB";
  return text.str();
}

const char* const SingularLine =
    "the frame's system is singular: part of the lattice can move without deforming a beam "
    "(a mechanism or a part held by no support); remove loose parts with `lattice clean` or "
    "keep the largest part (`lattice fill --largest-part`)";

} // namespace

struct LinearSolver::Implementation {
  using Direct = Eigen::CholmodDecomposition<Matrix, Eigen::Upper>;
  using Iterative = Eigen::ConjugateGradient<Matrix, Eigen::Lower | Eigen::Upper,
                                             Eigen::IncompleteCholesky<double>>;
  std::unique_ptr<Direct> Factor;
  // Cg refers to this matrix rather than copying it, so Full must stay unchanged while Cg is in
  // use; declared first, it is also destroyed after it.
  Matrix Full;
  std::unique_ptr<Iterative> Cg;
  std::string Name;
  std::uint32_t Iterations = 0;
  double Tolerance = 1e-10;
  bool Deferred = false;
};

LinearSolver::LinearSolver(const Matrix& upper, const MechanicsSettings& settings,
                           MemoryEstimate& memory, LatticeProgress::Interrupter& progress)
    : Self(std::make_unique<Implementation>()) {
  Self->Tolerance = settings.IterativeTolerance;
  const auto n = static_cast<std::uint64_t>(upper.rows());
#if !defined(LATTICEMECHANICS_HAS_PETSC)
  // An entry takes 12 bytes, 8 for the value and 4 for the int row index. With 10000 entries and
  // 1000 rows the sum is 240000 + 120000 + 64000 = 424000 bytes.
  const auto entries = static_cast<std::uint64_t>(upper.nonZeros());
  // Full matrix (both triangles), its incomplete factor (one triangle) and CG's work vectors.
  memory.IterativeBytes = 2 * entries * 12 + entries * 12 + 8 * n * 8;
#endif
  bool direct = settings.Solver == SolverChoice::Direct;
  // Automatic needs the analysis too, since the factor's size is what it decides by.
  if (settings.Solver != SolverChoice::ConjugateGradient) {
    const LatticeProgress::ProgressStage stage(progress, "analysing");
    Self->Factor = std::make_unique<Implementation::Direct>();
    Self->Factor->cholmod().print = 0;
    Self->Factor->setMode(settings.Cholesky == CholeskyMethod::Simplicial
                              ? Eigen::CholmodSimplicialLLt
                              : Eigen::CholmodSupernodalLLt);
    if (settings.Ordering != FillOrdering::Best) {
      // One method means CHOLMOD tries just the ordering set in method[0]; Best leaves its own
      // choice of trials in place.
      Self->Factor->cholmod().nmethods = 1;
      Self->Factor->cholmod().method[0].ordering =
          settings.Ordering == FillOrdering::Metis ? CHOLMOD_METIS : CHOLMOD_AMD;
      Self->Factor->cholmod().postorder = 1;
    }
    // Symbolic only: it yields lnz, the factor's entry count, and the later factorize reuses it,
    // so both must see the same pattern.
    Self->Factor->analyzePattern(upper);
    // The supernodal factor holds somewhat more than the simplicial count: a fifth more, and
    // its integer pattern.
    const double lnz = Self->Factor->cholmod().lnz;
    // Per factor entry 9.6 + 0.5 bytes, plus 128 per row: 1000000 entries and 10000 rows give 10.1
    // MB + 1.28 MB.
    memory.DirectBytes = static_cast<std::uint64_t>(lnz * 8.0 * 1.2 + lnz * 0.5) + 16 * n * 8;
    if (settings.Solver == SolverChoice::Automatic) {
      // Buckling reuses the factor, so it stays on the direct path.
      direct = memory.AvailableBytes == 0 || memory.DirectBytes <= memory.AvailableBytes ||
               settings.BucklingModes > 0;
    }
  }
  if (direct) {
    // Reached with too large a factor when Direct was asked for or buckling forced it; failing
    // here comes before the numeric factor is computed.
    if (memory.AvailableBytes != 0 && memory.DirectBytes > memory.AvailableBytes) {
      throw MechanicsError(
          "the direct solver's factor needs about " + GigabytesText(memory.DirectBytes) +
          ", more than the " + GigabytesText(memory.AvailableBytes) + " available" +
          (settings.BucklingModes > 0 ? std::string(" (buckling needs it)")
                                      : std::string(": use the conjugate-gradient solver")));
    }
    {
      const LatticeProgress::ProgressStage stage(progress, "factorising");
      // fl is the operation count left by the analysis, so this has to follow analyzePattern.
      const BlasThreads threads(Self->Factor->cholmod().fl);
      Self->Factor->factorize(upper);
    }
    if (Self->Factor->info() != Eigen::Success) {
      throw MechanicsError(SingularLine);
    }
    Self->Name = settings.Cholesky == CholeskyMethod::Simplicial
                     ? "direct (CHOLMOD simplicial Cholesky)"
                     : "direct (CHOLMOD supernodal Cholesky)";
    return;
  }
  // Frees the analysis before the other path allocates; an empty Factor is also what Solve tests.
  Self->Factor.reset();
#if defined(LATTICEMECHANICS_HAS_PETSC)
  // PETSc's conjugate gradients with algebraic multigrid take it from here.
  Self->Deferred = true;
  return;
#endif
  if (memory.AvailableBytes != 0 && memory.IterativeBytes > memory.AvailableBytes) {
    throw MechanicsError("the solve needs about " + GigabytesText(memory.IterativeBytes) +
                         " even by conjugate gradients, more than the " +
                         GigabytesText(memory.AvailableBytes) + " available");
  }
  {
    const LatticeProgress::ProgressStage stage(progress, "factorising");
    // upper holds one triangle, while Cg is declared to read both, so the other is mirrored in.
    Self->Full = upper.selfadjointView<Eigen::Upper>();
    Self->Cg = std::make_unique<Implementation::Iterative>();
    Self->Cg->setTolerance(settings.IterativeTolerance);
    Self->Cg->compute(Self->Full);
  }
  if (Self->Cg->info() != Eigen::Success) {
    throw MechanicsError(SingularLine);
  }
  Self->Name = "conjugate gradient (incomplete Cholesky preconditioner)";
}

LinearSolver::~LinearSolver() = default;

const std::string& LinearSolver::Name() const {
  return Self->Name;
}

bool LinearSolver::Deferred() const {
  return Self->Deferred;
}

std::uint32_t LinearSolver::Iterations() const {
  return Self->Iterations;
}

Eigen::MatrixXd LinearSolver::Solve(const Eigen::MatrixXd& rhs,
                                    LatticeProgress::Interrupter& progress) {
  Eigen::MatrixXd solution(rhs.rows(), rhs.cols());
  {
    const LatticeProgress::ProgressStage stage(progress, "solving");
    if (Self->Factor) {
      solution = Self->Factor->solve(rhs);
    } else {
      // In rounds of iterations, so that a host can follow and stop it.
      constexpr Eigen::Index Round = 200;
      // At least 1000: 30 rows give 1000, 6000 rows give 120000. The limit is tested after whole
      // rounds.
      const Eigen::Index limit = std::max<Eigen::Index>(1000, 20 * rhs.rows());
      Self->Iterations = 0;
      for (Eigen::Index column = 0; column < rhs.cols(); ++column) {
        Eigen::VectorXd x = Eigen::VectorXd::Zero(rhs.rows());
        Eigen::Index done = 0;
        Self->Cg->setMaxIterations(Round);
        while (true) {
          // Starting from the last x keeps the progress of earlier rounds; the incomplete factor
          // is reused too.
          x = Self->Cg->solveWithGuess(rhs.col(column), x);
          done += Self->Cg->iterations();
          if (Self->Cg->info() == Eigen::Success) {
            break;
          }
          if (Self->Cg->info() != Eigen::NoConvergence || done >= limit) {
            throw MechanicsError(
                "conjugate gradients did not converge in " + std::to_string(done) +
                " iterations: the frame is nearly singular; try the direct solver");
          }
          progress.check();
        }
        // Summed over the columns: 350 and 410 iterations report 760.
        Self->Iterations += static_cast<std::uint32_t>(done);
        solution.col(column) = x;
      }
    }
  }
  // Catches a factorisation that passed its own check but still gave infinities or NaN.
  if (!solution.allFinite()) {
    throw MechanicsError(SingularLine);
  }
  return solution;
}

} // namespace LatticeMechanics
