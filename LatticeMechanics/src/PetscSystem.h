// PetscSystem: the frame's system in PETSc's parallel matrix, solved by conjugate gradients with
// algebraic multigrid (PCGAMG, given the six rigid-body modes of every node as its near null
// space).
//
// Rows come six to a slot (DofMap): a held component's row and column hold only a 1 on the
// diagonal, so the matrix keeps its 6 x 6 blocks. Each process of the communicator owns a
// contiguous range of about 1/N of the slots, assembles their rows from the beams that touch
// them (no entry is sent between processes) and holds only those rows.
#ifndef LATTICEMECHANICS_PETSCSYSTEM_H
#define LATTICEMECHANICS_PETSCSYSTEM_H

#include "BeamElement.h"
#include "DofMap.h"
#include "FrameModel.h"
#include "MechanicsResult.h"
#include "MechanicsSettings.h"

#include <Eigen/Dense>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace LatticeProgress {
class Interrupter;
}

namespace LatticeMechanics {

class PetscSystem {
public:
  // A beam's element stiffness in the lattice's axes.
  using ElementOf = std::function<BeamElement::Matrix12(std::size_t beam)>;

  // Assembles on every process of PETSc's world (distributed) or on this process alone. PETSc
  // must run (PetscRuntime::Require). Throws MechanicsError when PETSc fails, naming the step.
  PetscSystem(const FrameModel& frame, const DofMap& map, const MechanicsSettings& settings,
              bool distributed, const ElementOf& elementOf, LatticeProgress::Interrupter& progress);
  ~PetscSystem();
  PetscSystem(const PetscSystem&) = delete;
  PetscSystem& operator=(const PetscSystem&) = delete;

  // The unknowns (map's numbering) of every case, the same on every process. Throws
  // MechanicsError when the iteration does not converge.
  Eigen::MatrixXd Solve(LatticeProgress::Interrupter& progress);
  // The path as shown to users.
  std::string Name() const;
  // Iterations of the last Solve, over all cases.
  std::uint32_t Iterations() const;
  // What each process held (the same list on every process).
  std::vector<RankShare> Shares() const;

private:
  struct Implementation;
  std::unique_ptr<Implementation> Self;
};

} // namespace LatticeMechanics

#endif
