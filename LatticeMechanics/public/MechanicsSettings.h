// The options of a frame analysis: material, beam theory, load case, solver. Every default lives
// here.
#ifndef LATTICEMECHANICS_MECHANICSSETTINGS_H
#define LATTICEMECHANICS_MECHANICSSETTINGS_H

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace LatticeMechanics {

// An isotropic linear elastic material.
struct Material {
  // Young's modulus, a positive finite number.
  double YoungsModulus = 1.0;
  // Poisson's ratio, inside (-1, 0.5).
  double PoissonRatio = 0.3;
  // Mass per unit volume, positive and finite; only mass and specific stiffness use it.
  double Density = 1.0;
};

// How a beam deforms: with shear deformation (Timoshenko, the circular section's shear
// coefficient 6(1 + nu) / (7 + 6 nu)) or without it (Euler-Bernoulli).
enum class BeamTheory { Timoshenko, EulerBernoulli };

// Which problem is solved.
//   Axial     nodes on the lowest face (along Axis) held along Axis, nodes on the highest face
//             moved along Axis by Strain times the nodes' extent, plus the fewest holds that
//             remove rigid motion (two lateral translations at one node, one at another)
//   Periodic  opposite faces' nodes tied, six unit strains applied: the 6 x 6 effective
//             elasticity matrix
//   Custom    the node sets of Loads, each with held components and forces
enum class LoadCase { Axial, Periodic, Custom };

// The linear solver:
//   Automatic          Direct where its factor fits in memory, else ConjugateGradient
//   Direct             CHOLMOD's sparse Cholesky factorisation, in process
//   ConjugateGradient  conjugate gradients with PETSc's algebraic multigrid (GAMG) in this
//                      process alone (with an incomplete Cholesky preconditioner where the
//                      library was built without PETSc)
//   Distributed        PETSc's conjugate gradients with algebraic multigrid on every process of
//                      an MPI launch (`mpirun -np N`), each holding about 1/N of the matrix;
//                      needs a ParallelSession
enum class SolverChoice { Automatic, Direct, ConjugateGradient, Distributed };

// Which nodes a load-file entry means: those inside a box (bounds included, within the
// tolerance), or those on a plane normal to an axis.
struct NodeSelection {
  enum class Kind { Box, Plane };
  Kind Shape = Kind::Box;
  std::array<double, 3> BoxMin{};
  std::array<double, 3> BoxMax{};
  int PlaneAxis = 0;
  double PlaneAt = 0.0;
};

// One entry of a load file: a node set and what is done to it. Components are ordered ux, uy,
// uz, rx, ry, rz.
struct NodeSetLoad {
  // How the entry is named in messages ("sets[2]").
  std::string Name;
  NodeSelection Where;
  // Components held, at the value given (0 for a plain hold).
  std::array<std::optional<double>, 6> Held{};
  // Total force (fx, fy, fz) and moment (mx, my, mz) over the set, shared equally by its nodes.
  std::array<double, 6> Force{};
};

// Everything a load file says.
struct LoadSets {
  std::vector<NodeSetLoad> Sets;
};

// How the direct solver (CHOLMOD) factorises: supernodal (dense blocks through BLAS) or
// simplicial (column by column, no BLAS).
enum class CholeskyMethod { Supernodal, Simplicial };

// The direct solver's fill-reducing ordering: nested dissection (METIS), approximate minimum
// degree (AMD), or CHOLMOD's own choice between them (Best: AMD, then METIS where AMD fills
// much).
enum class FillOrdering { Metis, Amd, Best };

struct MechanicsSettings {
  // The most buckling modes one solve finds.
  static constexpr unsigned MostBucklingModes = 100;

  Material Solid;
  BeamTheory Theory = BeamTheory::Timoshenko;
  LoadCase Case = LoadCase::Axial;
  // The loading axis of the axial case: 0, 1 or 2 for x, y or z.
  int Axis = 2;
  // The axial case's strain: positive stretches, negative compresses; finite, non-zero, of
  // magnitude below 1.
  double Strain = 0.01;
  // The custom case's node sets.
  LoadSets Loads;
  SolverChoice Solver = SolverChoice::Automatic;
  // The direct solver's factorisation and ordering (measured fastest on bcc blocks here; see
  // README's mechanics benchmark).
  CholeskyMethod Cholesky = CholeskyMethod::Supernodal;
  FillOrdering Ordering = FillOrdering::Best;
  // The bytes the solve may take; empty: what the machine has available.
  std::optional<std::uint64_t> MemoryLimitBytes;
  // Nodes of opposite faces (periodic case) and nodes on a face (axial case) are matched
  // within this fraction of the nodes' extent.
  double Tolerance = 1e-6;
  // The conjugate-gradient path stops at this relative residual.
  double IterativeTolerance = 1e-10;
  // The volume the relative density is taken against (the part's, for a filled lattice); empty:
  // the nodes' box.
  std::optional<double> PartVolume;
  // The yield stress utilisation is measured against; empty: no utilisation.
  std::optional<double> YieldStress;
  // How many of the lowest linear buckling load factors (and their modes) to find for the load
  // case's pre-buckling forces; 0: none. Not for the periodic case; at most MostBucklingModes;
  // on the direct solver (Automatic then means Direct).
  unsigned BucklingModes = 0;
};

} // namespace LatticeMechanics

#endif
