// PetscRuntime: the process's PETSc, started through the live ParallelSession.
#ifndef LATTICEMECHANICS_PETSCRUNTIME_H
#define LATTICEMECHANICS_PETSCRUNTIME_H

namespace LatticeMechanics {

namespace PetscRuntime {

// Starts PETSc through the live session. Throws MechanicsError when no session is alive.
void Require();
// The processes of a distributed solve: 1 until PETSc runs.
int Size();

} // namespace PetscRuntime

} // namespace LatticeMechanics

#endif
