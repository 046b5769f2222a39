// ParallelSession: PETSc and MPI for the conjugate-gradient (algebraic multigrid) and distributed
// solvers, started in this process when a solve first needs them and ended with the session.
//
// A host that may run those solvers keeps one session alive around its solves (the `lattice`
// tool for its stiffness command, the Python module for its lifetime). Under `mpirun -np N`,
// every process runs the same solve with the distributed solver and each holds about 1/N of the
// matrix; all of them get the whole result, and the host prints from the lead process only.
#ifndef LATTICEMECHANICS_PARALLELSESSION_H
#define LATTICEMECHANICS_PARALLELSESSION_H

#include "LatticeMechanicsExport.h"

#include <memory>

namespace LatticeMechanics {

class LATTICEMECHANICS_API ParallelSession {
public:
  // Starts nothing yet. Throws std::logic_error when another session is alive in the process.
  ParallelSession();
  // Ends PETSc and MPI when this session started them.
  ~ParallelSession();
  ParallelSession(const ParallelSession&) = delete;
  ParallelSession& operator=(const ParallelSession&) = delete;

  // Starts MPI and PETSc now, as one of the processes an MPI launcher started or as a process of
  // its own. Does nothing when they run already. Throws MechanicsError when the library was
  // built without PETSc, and when PETSc cannot start (with PETSc's error code).
  void Start();
  // Whether Start (here or by a solve) has run.
  bool Started() const;
  // This process's rank among the processes of a distributed solve and how many they are: 0 and
  // 1 until started.
  int Rank() const;
  int Size() const;
  // Whether this process prints and writes the results: rank 0.
  bool Lead() const { return Rank() == 0; }

  // Whether the library was built with PETSc (the solvers `ConjugateGradient` uses and
  // `Distributed`).
  static bool Available();

private:
  struct Implementation;
  std::unique_ptr<Implementation> Self;
};

} // namespace LatticeMechanics

#endif
