/*
 * Builds a frame's stiffness matrix and load vectors as PETSc objects and solves all load cases by
 * conjugate gradients with algebraic multigrid. The constructor splits the slots among the
 * processes, counts each row's entries, adds elements and loads, and attaches the near null space.
 * Solve then sets up the solver once, runs the cases in turn with Converged as their stopping
 * test, and copies each solution into the map's numbering. Both make collective calls, so on a
 * distributed communicator every process must make the same calls in the same order.
 * Implementation carries the PETSc handles from one to the other.
 */
#include "PetscSystem.h"

#include "Interrupted.h"
#include "Interrupter.h"
#include "MechanicsError.h"
#include "ProgressStage.h"

#include <petscksp.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace LatticeMechanics {

namespace {

// Throws one line naming the step PETSc failed in.
void Check(PetscErrorCode code, const char* step) {
  if (code != 0) {
    throw MechanicsError(std::string("PETSc failed to ") + step + " (error " +
                         std::to_string(static_cast<int>(code)) + ")");
  }
}

std::uint64_t PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives ru_maxrss in kilobytes, hence the factor.
  return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024U;
}

// KSP's stop: PETSc's default test, and a stop asked through the interrupter (agreed by every
// process, so that all of them leave the iteration together).
struct StopTest {
  LatticeProgress::Interrupter* Progress = nullptr;
  // The context of PETSc's default test, created and destroyed by Solve.
  void* Default = nullptr;
  MPI_Comm Comm = MPI_COMM_SELF;
  double Tolerance = 1e-10;
  // The residual norm at iteration 0, from which progress is measured.
  PetscReal Start = 0.0;
  // Tells a requested stop from a real failure, since both leave KSP with a negative reason.
  bool Interrupted = false;
};

// PETSc's own test runs first and may already end the iteration. Only while it says to go on, and
// on every tenth iteration, is progress reported and a stop looked for, which limits the cost of
// the reduction across processes.
PetscErrorCode Converged(KSP ksp, PetscInt iteration, PetscReal norm, KSPConvergedReason* reason,
                         void* context) {
  auto* test = static_cast<StopTest*>(context);
  PetscCall(KSPConvergedDefault(ksp, iteration, norm, reason, test->Default));
  if (iteration == 0) {
    test->Start = norm;
  }
  if (*reason == KSP_CONVERGED_ITERATING && iteration % 10 == 0) {
    // Progress: the residual's fall on a log scale towards the tolerance.
    double done = 0.0;
    if (test->Start > 0.0 && norm > 0.0) {
      // A residual that started at 1 and has fallen to 1e-5, with a tolerance of 1e-10, is half
      // way on the log scale and reports about 50. The clamp below keeps a residual that has risen
      // at 0 and the highest report at 99.
      done = std::log(test->Start / norm) / std::log(1.0 / test->Tolerance);
    }
    int stop = test->Progress->wasInterrupted(static_cast<int>(100.0 * std::clamp(done, 0.0, 0.99)))
                   ? 1
                   : 0;
    int anyStop = stop;
    // The maximum makes one process's stop everyone's. All processes must reach this call at the
    // same iteration, or those that did would wait for the others.
    MPI_Allreduce(&stop, &anyStop, 1, MPI_INT, MPI_MAX, test->Comm);
    if (anyStop != 0) {
      test->Interrupted = true;
      *reason = KSP_DIVERGED_ITS;
    }
  }
  return 0;
}

const char* ReasonText(KSPConvergedReason reason) {
  switch (reason) {
  // Converged also sets this reason for a requested stop, but Solve throws Interrupted for that
  // before it asks for a text.
  case KSP_DIVERGED_ITS:
    return "ran out of iterations";
  case KSP_DIVERGED_BREAKDOWN:
    return "broke down";
  case KSP_DIVERGED_INDEFINITE_PC:
    return "met an indefinite preconditioner";
  case KSP_DIVERGED_INDEFINITE_MAT:
    return "met an indefinite matrix";
  case KSP_DIVERGED_NANORINF:
    return "met a NaN or infinity";
  case KSP_DIVERGED_PC_FAILED:
    return "the multigrid preconditioner failed";
  default:
    return "diverged";
  }
}

} // namespace

struct PetscSystem::Implementation {
  // Not owned: the map given to the constructor must outlive the system, because Solve reads it
  // again.
  const DofMap* Map = nullptr;
  MPI_Comm Comm = MPI_COMM_SELF;
  Mat A = nullptr;
  MatNullSpace NearNull = nullptr;
  KSP Solver = nullptr;
  std::vector<Vec> Rhs;
  // The slots this process owns run from FirstSlot up to but not including LastSlot.
  PetscInt FirstSlot = 0;
  PetscInt LastSlot = 0;
  std::uint32_t Iterations = 0;
  double Tolerance = 1e-10;
  std::vector<RankShare> Shares;
  bool Distributed = false;

  // Also runs when the constructor's body throws, because Self is already built by then. Handles
  // not yet created are null, which PETSc's destroy calls accept.
  ~Implementation() {
    for (Vec& v : Rhs) {
      VecDestroy(&v);
    }
    KSPDestroy(&Solver);
    MatNullSpaceDestroy(&NearNull);
    MatDestroy(&A);
  }
};

PetscSystem::PetscSystem(const FrameModel& frame, const DofMap& map,
                         const MechanicsSettings& settings, bool distributed,
                         const ElementOf& elementOf, LatticeProgress::Interrupter& progress)
    : Self(std::make_unique<Implementation>()) {
  Self->Map = &map;
  Self->Distributed = distributed;
  Self->Comm = distributed ? PETSC_COMM_WORLD : PETSC_COMM_SELF;
  Self->Tolerance = settings.IterativeTolerance;
  const LatticeProgress::ProgressStage stage(progress, "assembling");
  PetscMPIInt rank = 0;
  PetscMPIInt size = 1;
  MPI_Comm_rank(Self->Comm, &rank);
  MPI_Comm_size(Self->Comm, &size);
  const auto slots = static_cast<PetscInt>(map.SlotNode.size());
  // One process's end is the next one's start, so the ranges cover every slot once. Ten slots on
  // four processes give 0-2, 2-5, 5-7 and 7-10, ends excluded. The product is taken in 64 bits so
  // that it cannot overflow a 32-bit PetscInt.
  Self->FirstSlot = static_cast<PetscInt>(std::int64_t{slots} * rank / size);
  Self->LastSlot = static_cast<PetscInt>(std::int64_t{slots} * (rank + 1) / size);
  const PetscInt first = Self->FirstSlot;
  const PetscInt last = Self->LastSlot;
  const PetscInt owned = last - first;
  const auto owns = [first, last](std::uint32_t slot) {
    return static_cast<PetscInt>(slot) >= first && static_cast<PetscInt>(slot) < last;
  };

  // The beams that touch an owned slot, and each owned slot's neighbouring slots.
  std::vector<std::size_t> mine;
  std::vector<std::vector<std::uint32_t>> neighbours(static_cast<std::size_t>(owned));
  for (std::size_t beam = 0; beam < frame.NumBeams(); ++beam) {
    const FrameModel::Beam& record = frame.BeamAt(beam);
    const std::uint32_t a = map.Slot[record.Start];
    const std::uint32_t b = map.Slot[record.End];
    // Every process scans all beams, and a beam whose ends belong to two processes is kept by
    // both. Each computes the element and adds only its own rows, so no entry has to be sent.
    if (owns(a) || owns(b)) {
      mine.push_back(beam);
    }
    if (owns(a)) {
      neighbours[static_cast<std::size_t>(a - first)].push_back(b);
    }
    if (owns(b)) {
      neighbours[static_cast<std::size_t>(b - first)].push_back(a);
    }
  }
  // Rows' entries inside and outside the owned column range (every row of a slot alike).
  std::vector<PetscInt> inside(static_cast<std::size_t>(6 * owned));
  std::vector<PetscInt> outside(static_cast<std::size_t>(6 * owned));
  for (PetscInt s = 0; s < owned; ++s) {
    std::vector<std::uint32_t>& list = neighbours[static_cast<std::size_t>(s)];
    // A slot couples to itself as well. Sorting and removing repeats then counts a neighbour once,
    // however many beams lead to it.
    list.push_back(static_cast<std::uint32_t>(first + s));
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    const auto in = static_cast<PetscInt>(std::count_if(list.begin(), list.end(), owns));
    const auto out = static_cast<PetscInt>(list.size()) - in;
    for (PetscInt k = 0; k < 6; ++k) {
      const PetscInt row = 6 * s + k;
      // Each neighbouring slot brings six columns. A slot joined to one owned and one remote slot
      // has two inside, itself included, and one outside, so its rows reserve 12 and 6 entries.
      inside[static_cast<std::size_t>(row)] = 6 * in;
      outside[static_cast<std::size_t>(row)] = 6 * out;
    }
    // Swapping with an empty vector releases the memory at once, where clear would keep the
    // capacity.
    std::vector<std::uint32_t>().swap(list);
  }
  neighbours.clear();
  neighbours.shrink_to_fit();

  Check(MatCreate(Self->Comm, &Self->A), "create the matrix");
  Check(MatSetSizes(Self->A, 6 * owned, 6 * owned, 6 * slots, 6 * slots), "size the matrix");
  Check(MatSetType(Self->A, distributed ? MATMPIAIJ : MATSEQAIJ), "type the matrix");
  Check(MatSetBlockSize(Self->A, 6), "block the matrix");
  if (distributed) {
    Check(MatMPIAIJSetPreallocation(Self->A, 0, inside.data(), 0, outside.data()),
          "allocate the matrix");
  } else {
    Check(MatSeqAIJSetPreallocation(Self->A, 0, inside.data()), "allocate the matrix");
  }
  std::vector<PetscInt>().swap(inside);
  std::vector<PetscInt>().swap(outside);
  // An entry beyond the counts reserved above becomes an error instead of a slow reallocation, so
  // the counting must cover every pair of slots that the assembly couples.
  Check(MatSetOption(Self->A, MAT_NEW_NONZERO_ALLOCATION_ERR, PETSC_TRUE), "fix the pattern");

  const Eigen::Index cases = map.Offsets.cols();
  Self->Rhs.resize(static_cast<std::size_t>(cases), nullptr);
  for (Vec& v : Self->Rhs) {
    Check(MatCreateVecs(Self->A, &v, nullptr), "create the loads");
    Check(VecSetBlockSize(v, 6), "block the loads");
    // Vectors need this option before they skip rows of -1; matrices skip negative indices without
    // it.
    Check(VecSetOption(v, VEC_IGNORE_NEGATIVE_INDICES, PETSC_TRUE), "mark the left-out rows");
  }
  // A held component's global row, or -1: the rows and columns PETSc leaves out.
  const auto globalRow = [&map](std::uint32_t node, std::size_t k) -> PetscInt {
    // Rows follow the slot, not the node, so nodes sharing a slot add into the same rows.
    // Component 2 of a node in slot 3 has row 20.
    return map.Equation[6 * std::size_t{node} + k] >= 0
               ? static_cast<PetscInt>(6 * std::int64_t{map.Slot[node]} + std::int64_t(k))
               : -1;
  };
  // Progress is checked about 50 times over the beams, but no more often than every 4096 beams.
  const std::size_t round = std::max<std::size_t>(4096, mine.size() / 50);
  for (std::size_t done = 0; done < mine.size(); ++done) {
    const std::size_t beam = mine[done];
    const FrameModel::Beam& record = frame.BeamAt(beam);
    const BeamElement::Matrix12 k = elementOf(beam);
    PetscInt columns[12];
    PetscInt rows[12];
    for (std::size_t i = 0; i < 12; ++i) {
      const std::uint32_t node = i < 6 ? record.Start : record.End;
      columns[i] = globalRow(node, i % 6);
      // Columns keep the far end even when another process owns it, while rows of that process
      // become -1 and are dropped here, since it adds them itself.
      rows[i] = owns(map.Slot[node]) ? columns[i] : -1;
    }
    // Symmetric, so its column-major storage reads as row-major.
    Check(MatSetValues(Self->A, 12, rows, 12, columns, k.data(), ADD_VALUES), "assemble");
    for (Eigen::Index c = 0; c < cases; ++c) {
      BeamElement::Vector12 offsets;
      offsets.head<6>() = map.Offsets.block<6, 1>(6 * Eigen::Index{record.Start}, c);
      offsets.tail<6>() = map.Offsets.block<6, 1>(6 * Eigen::Index{record.End}, c);
      // The offsets are the known part of the displacement, so their forces move to the right-hand
      // side. The full element matrix is used, because a held component's offset still loads the
      // free rows that it couples to.
      const BeamElement::Vector12 minus = -(k * offsets);
      Check(
          VecSetValues(Self->Rhs[static_cast<std::size_t>(c)], 12, rows, minus.data(), ADD_VALUES),
          "assemble the loads");
    }
    if ((done + 1) % round == 0) {
      progress.checkSteps(done + 1, mine.size());
    }
  }
  // Held rows: a 1 on the diagonal. The external loads of the owned slots' nodes.
  for (std::size_t node = 0; node < frame.NumNodes(); ++node) {
    if (!owns(map.Slot[node])) {
      continue;
    }
    for (std::size_t k = 0; k < 6; ++k) {
      const auto row = static_cast<PetscInt>(6 * std::int64_t{map.Slot[node]} + std::int64_t(k));
      if (map.Equation[6 * node + k] < 0) {
        // Values are added, so only the slot's own node writes the diagonal. Two nodes sharing a
        // slot would otherwise leave a 2 there.
        if (map.SlotNode[map.Slot[node]] == node) {
          Check(MatSetValue(Self->A, row, row, 1.0, ADD_VALUES), "hold a component");
        }
        continue;
      }
      for (Eigen::Index c = 0; c < cases; ++c) {
        const double load = map.Loads(static_cast<Eigen::Index>(6 * node + k), c);
        if (load != 0.0) {
          // Loads on nodes that share a slot add up in its row.
          Check(VecSetValue(Self->Rhs[static_cast<std::size_t>(c)], row, load, ADD_VALUES),
                "assemble the loads");
        }
      }
    }
  }
  Check(MatAssemblyBegin(Self->A, MAT_FINAL_ASSEMBLY), "assemble");
  Check(MatAssemblyEnd(Self->A, MAT_FINAL_ASSEMBLY), "assemble");
  for (Vec& v : Self->Rhs) {
    Check(VecAssemblyBegin(v), "assemble the loads");
    Check(VecAssemblyEnd(v), "assemble the loads");
  }

  // The near null space: the six rigid-body motions of every slot's node about the centre,
  // left out at held components, orthonormalised.
  Vec modes[6];
  for (Vec& v : modes) {
    Check(MatCreateVecs(Self->A, &v, nullptr), "create the rigid-body modes");
    Check(VecSetBlockSize(v, 6), "block the rigid-body modes");
  }
  const Eigen::Vector3d centre = 0.5 * (frame.Min() + frame.Max());
  // The floor keeps the division below finite when all nodes coincide.
  const double scale = std::max((frame.Max() - frame.Min()).norm(), 1e-300);
  {
    PetscScalar* values[6];
    for (int m = 0; m < 6; ++m) {
      Check(VecGetArray(modes[m], &values[m]), "fill the rigid-body modes");
    }
    for (PetscInt s = 0; s < owned; ++s) {
      const PetscInt slot = first + s;
      const std::uint32_t node = map.SlotNode[static_cast<std::size_t>(slot)];
      const Eigen::Vector3d x = (frame.Position(node) - centre) / scale;
      for (int m = 0; m < 6; ++m) {
        Eigen::Matrix<double, 6, 1> u = Eigen::Matrix<double, 6, 1>::Zero();
        if (m < 3) {
          u[m] = 1.0;
        } else {
          u.head<3>() = Eigen::Vector3d::Unit(m - 3).cross(x);
          u[m] = 1.0;
        }
        for (std::size_t k = 0; k < 6; ++k) {
          // Held rows carry only their diagonal 1, so a nonzero value there would not be nearly
          // annihilated by the matrix.
          values[m][6 * s + static_cast<PetscInt>(k)] =
              map.Equation[6 * std::size_t{node} + k] >= 0 ? u[static_cast<Eigen::Index>(k)] : 0.0;
        }
      }
    }
    for (int m = 0; m < 6; ++m) {
      Check(VecRestoreArray(modes[m], &values[m]), "fill the rigid-body modes");
    }
  }
  // Gram-Schmidt: each mode loses its projection on the modes before it, which are already of unit
  // length, and is then normalised. The dot product is taken afresh after each subtraction. PETSc
  // expects the vectors of a null space to be orthonormal.
  for (int m = 0; m < 6; ++m) {
    for (int j = 0; j < m; ++j) {
      PetscScalar dot = 0.0;
      Check(VecDot(modes[m], modes[j], &dot), "orthonormalise the rigid-body modes");
      Check(VecAXPY(modes[m], -dot, modes[j]), "orthonormalise the rigid-body modes");
    }
    PetscReal norm = 0.0;
    Check(VecNormalize(modes[m], &norm), "orthonormalise the rigid-body modes");
  }
  // The code is checked only after the modes are released, so a failure here does not leak them.
  // The null space holds its own references to the vectors.
  const PetscErrorCode nullCode =
      MatNullSpaceCreate(Self->Comm, PETSC_FALSE, 6, modes, &Self->NearNull);
  for (Vec& v : modes) {
    VecDestroy(&v);
  }
  Check(nullCode, "build the near null space");
  Check(MatSetNearNullSpace(Self->A, Self->NearNull), "set the near null space");

  MatInfo info{};
  // MAT_LOCAL counts this process's entries only; Solve gathers the figures of the others.
  Check(MatGetInfo(Self->A, MAT_LOCAL, &info), "measure the matrix");
  RankShare share;
  share.FirstRow = 6 * static_cast<std::uint64_t>(first);
  share.Rows = 6 * static_cast<std::uint64_t>(owned);
  share.MatrixEntries = static_cast<std::uint64_t>(info.nz_used);
  Self->Shares.push_back(share);
}

PetscSystem::~PetscSystem() = default;

Eigen::MatrixXd PetscSystem::Solve(LatticeProgress::Interrupter& progress) {
  const DofMap& map = *Self->Map;
  {
    const LatticeProgress::ProgressStage stage(progress, "setting up multigrid");
    Check(KSPCreate(Self->Comm, &Self->Solver), "create the solver");
    Check(KSPSetOperators(Self->Solver, Self->A, Self->A), "set the solver's matrix");
    Check(KSPSetType(Self->Solver, KSPCG), "choose conjugate gradients");
    // The test then sees the residual of the system itself, not one scaled by the preconditioner.
    Check(KSPSetNormType(Self->Solver, KSP_NORM_UNPRECONDITIONED), "choose the residual norm");
    // Only the relative tolerance can end a solve as converged by size, as the absolute one is 0.
    // The iteration limit is the number of rows but at least 1000, so 100 slots get 1000 and 1000
    // slots get 6000.
    Check(
        KSPSetTolerances(Self->Solver, Self->Tolerance, 0.0, PETSC_DEFAULT,
                         std::max<PetscInt>(1000, 6 * static_cast<PetscInt>(map.SlotNode.size()))),
        "set the tolerance");
    PC pc = nullptr;
    Check(KSPGetPC(Self->Solver, &pc), "choose the preconditioner");
    Check(PCSetType(pc, PCGAMG), "choose algebraic multigrid");
    // PETSc's own options (PETSC_OPTIONS, prefix lattice_) can tune the solver.
    Check(KSPSetOptionsPrefix(Self->Solver, "lattice_"), "name the solver's options");
    // Read after the choices above, so that an option overrides them, and before the setup that
    // uses them.
    Check(KSPSetFromOptions(Self->Solver), "read the solver's options");
    // Done once: the matrix does not change between cases, so they all share this multigrid
    // hierarchy.
    Check(KSPSetUp(Self->Solver), "set up algebraic multigrid");
  }
  const LatticeProgress::ProgressStage stage(progress, "solving");
  StopTest test;
  test.Progress = &progress;
  test.Comm = Self->Comm;
  test.Tolerance = Self->Tolerance;
  Check(KSPConvergedDefaultCreate(&test.Default), "set the convergence test");
  Check(KSPSetConvergenceTest(Self->Solver, Converged, &test, nullptr), "set the convergence test");
  const auto cases = static_cast<Eigen::Index>(Self->Rhs.size());
  Eigen::MatrixXd unknowns(map.Unknowns, cases);
  Vec x = nullptr;
  Vec everywhere = nullptr;
  VecScatter gather = nullptr;
  Check(MatCreateVecs(Self->A, &x, nullptr), "create the solution");
  // Every process receives the whole solution vector, which lets each fill the full result
  // although it owns only some rows.
  Check(VecScatterCreateToAll(x, &gather, &everywhere), "gather the solution");
  Self->Iterations = 0;
  // From here to the clean-up, errors are kept instead of thrown, so that the scatter, vectors and
  // solver are released first.
  PetscErrorCode failure = 0;
  KSPConvergedReason reason = KSP_CONVERGED_ITERATING;
  for (Eigen::Index c = 0; c < cases && failure == 0; ++c) {
    failure = KSPSolve(Self->Solver, Self->Rhs[static_cast<std::size_t>(c)], x);
    if (failure != 0) {
      break;
    }
    PetscInt iterations = 0;
    KSPGetIterationNumber(Self->Solver, &iterations);
    Self->Iterations += static_cast<std::uint32_t>(iterations);
    KSPGetConvergedReason(Self->Solver, &reason);
    // KSP's negative reasons mean that it stopped without converging. The remaining cases are then
    // not tried.
    if (reason < 0) {
      break;
    }
    failure = VecScatterBegin(gather, x, everywhere, INSERT_VALUES, SCATTER_FORWARD);
    if (failure == 0) {
      failure = VecScatterEnd(gather, x, everywhere, INSERT_VALUES, SCATTER_FORWARD);
    }
    const PetscScalar* values = nullptr;
    if (failure == 0 && (failure = VecGetArrayRead(everywhere, &values)) == 0) {
      for (std::size_t d = 0; d < map.Equation.size(); ++d) {
        if (map.Equation[d] >= 0) {
          // Entry d belongs to node d / 6 and component d % 6. For d = 20, node 3 and component 2,
          // a node in slot 1 reads value 8. Held components have no unknown and are passed over.
          unknowns(map.Equation[d], c) = values[6 * std::size_t{map.Slot[d / 6]} + d % 6];
        }
      }
      failure = VecRestoreArrayRead(everywhere, &values);
    }
  }
  VecScatterDestroy(&gather);
  VecDestroy(&everywhere);
  VecDestroy(&x);
  // The solver points at test, which lives only as long as this call, so it goes now and the next
  // Solve creates another.
  KSPDestroy(&Self->Solver);
  KSPConvergedDefaultDestroy(test.Default);
  Check(failure, "solve");
  // Must come before the test of reason, or a stop by the user would be reported as running out of
  // iterations.
  if (test.Interrupted) {
    throw LatticeProgress::Interrupted();
  }
  if (reason < 0) {
    throw MechanicsError(std::string("conjugate gradients with algebraic multigrid ") +
                         ReasonText(reason) + " after " + std::to_string(Self->Iterations) +
                         " iterations: the frame is nearly singular; try the direct solver");
  }
  // Every process's share, on every process.
  RankShare mine = Self->Shares.front();
  mine.PeakBytes = PeakResidentBytes();
  PetscMPIInt size = 1;
  MPI_Comm_size(Self->Comm, &size);
  std::vector<std::uint64_t> all(4 * static_cast<std::size_t>(size));
  const std::uint64_t local[4] = {mine.FirstRow, mine.Rows, mine.MatrixEntries, mine.PeakBytes};
  // Gathers four numbers from each process in rank order, so those of process r start at index 4r.
  MPI_Allgather(local, 4, MPI_UINT64_T, all.data(), 4, MPI_UINT64_T, Self->Comm);
  Self->Shares.clear();
  for (PetscMPIInt r = 0; r < size; ++r) {
    const std::uint64_t* f = &all[4 * static_cast<std::size_t>(r)];
    Self->Shares.push_back(RankShare{f[0], f[1], f[2], f[3]});
  }
  return unknowns;
}

std::string PetscSystem::Name() const {
  PetscMPIInt size = 1;
  MPI_Comm_size(Self->Comm, &size);
  if (!Self->Distributed) {
    return "conjugate gradient (PETSc, algebraic multigrid)";
  }
  return "distributed conjugate gradient (PETSc on " + std::to_string(size) +
         (size == 1 ? " process" : " processes") + ", algebraic multigrid)";
}

std::uint32_t PetscSystem::Iterations() const {
  return Self->Iterations;
}

std::vector<RankShare> PetscSystem::Shares() const {
  return Self->Shares;
}

} // namespace LatticeMechanics
