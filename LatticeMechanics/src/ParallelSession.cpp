/*
 * Ties PETSc's lifetime to one session object per process. Building the session starts nothing:
 * PetscRuntime::Require finds it through LiveSession and calls Start, which initialises PETSc if
 * it is not yet running and reads this process's rank and the number of processes. In a build
 * without PETSc, Start throws, and rank and size keep 0 and 1.
 */
#include "ParallelSession.h"

#include "MechanicsError.h"
#include "PetscRuntime.h"

#if defined(LATTICEMECHANICS_HAS_PETSC)
#include <petscsys.h>
#include <tbb/global_control.h>
#include <tbb/info.h>
#endif

#include <algorithm>
#include <stdexcept>
#include <string>

namespace LatticeMechanics {

namespace {

ParallelSession* LiveSession = nullptr;

} // namespace

struct ParallelSession::Implementation {
  bool Started = false;
  // Whether this session started PETSc (so ends it).
  bool Owns = false;
  int Rank = 0;
  int Size = 1;
#if defined(LATTICEMECHANICS_HAS_PETSC)
  // With several processes on one machine, each process's threads are its share of the cores.
  std::unique_ptr<tbb::global_control> Threads;
#endif
};

ParallelSession::ParallelSession() : Self(std::make_unique<Implementation>()) {
  // Throwing here leaves LiveSession on the first session, since the destructor of an object whose
  // constructor threw does not run.
  if (LiveSession != nullptr) {
    throw std::logic_error("LatticeMechanics::ParallelSession: one session per process");
  }
  LiveSession = this;
}

ParallelSession::~ParallelSession() {
#if defined(LATTICEMECHANICS_HAS_PETSC)
  // A PETSc that was already running when Start was called is left for its owner to finalise.
  if (Self->Owns) {
    Self->Threads.reset();
    PetscFinalize();
  }
#endif
  LiveSession = nullptr;
}

void ParallelSession::Start() {
  // Started is set at the end of a successful start, so a start that threw can be tried again.
  if (Self->Started) {
    return;
  }
#if defined(LATTICEMECHANICS_HAS_PETSC)
  PetscBool running = PETSC_FALSE;
  PetscInitialized(&running);
  if (running == PETSC_FALSE) {
    const PetscErrorCode code = PetscInitializeNoArguments();
    if (code != 0) {
      throw MechanicsError("PETSc did not start (error " + std::to_string(code) + ")");
    }
    Self->Owns = true;
  }
  // PETSc's errors come back as codes, which the solvers turn into one line each.
  PetscPushErrorHandler(PetscReturnErrorHandler, nullptr);
  PetscMPIInt rank = 0;
  PetscMPIInt size = 1;
  MPI_Comm_rank(PETSC_COMM_WORLD, &rank);
  MPI_Comm_size(PETSC_COMM_WORLD, &size);
  Self->Rank = rank;
  Self->Size = size;
  if (size > 1) {
    // A concurrency of 16 over 3 processes gives 5 threads each; 4 over 8 gives 0, raised to 1.
    const int threads =
        std::max(1, static_cast<int>(tbb::info::default_concurrency()) / static_cast<int>(size));
    Self->Threads = std::make_unique<tbb::global_control>(
        tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(threads));
    // The BLAS's threads follow TBB's limit (BlasThreads).
  }
  Self->Started = true;
#else
  throw MechanicsError("this LatticeMechanics was built without PETSc: the conjugate-gradient "
                       "(algebraic multigrid) and distributed solvers are not available");
#endif
}

bool ParallelSession::Started() const {
  return Self->Started;
}

int ParallelSession::Rank() const {
  return Self->Rank;
}

int ParallelSession::Size() const {
  return Self->Size;
}

bool ParallelSession::Available() {
#if defined(LATTICEMECHANICS_HAS_PETSC)
  return true;
#else
  return false;
#endif
}

void PetscRuntime::Require() {
  if (LiveSession == nullptr) {
    throw MechanicsError("the PETSc solvers need a LatticeMechanics::ParallelSession alive in the "
                         "process around the solve");
  }
  LiveSession->Start();
}

int PetscRuntime::Size() {
  // A process without a started session counts as a single one.
  return LiveSession != nullptr && LiveSession->Started() ? LiveSession->Size() : 1;
}

} // namespace LatticeMechanics
