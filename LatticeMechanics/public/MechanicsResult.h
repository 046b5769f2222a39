// What a frame analysis gives back: the figures of its load case, the solver it chose and the
// per-node and per-beam fields.
#ifndef LATTICEMECHANICS_MECHANICSRESULT_H
#define LATTICEMECHANICS_MECHANICSRESULT_H

#include "MechanicsSettings.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace LatticeMechanics {

// The memory a solve takes, estimated before anything large is allocated.
struct MemoryEstimate {
  // Unknowns of the system (six per node, fewer the held ones).
  std::uint64_t Unknowns = 0;
  // Stored entries of the system matrix's upper triangle (an upper bound before assembly).
  std::uint64_t MatrixEntries = 0;
  // Bytes held while the system is assembled (matrix, its assembly list and the frame).
  std::uint64_t AssemblyBytes = 0;
  // Bytes of the Cholesky factor: a bound from the lattice's shape before assembly, CHOLMOD's
  // own count from its symbolic analysis after it.
  std::uint64_t DirectBytes = 0;
  // Bytes of the conjugate-gradient path (full matrix, preconditioner, work vectors).
  std::uint64_t IterativeBytes = 0;
  // The bytes the solve may take (the settings' limit or what the machine had available); 0
  // when unknown.
  std::uint64_t AvailableBytes = 0;
  // The processes PETSc runs on (1 but for a distributed solve under mpirun).
  std::uint32_t Ranks = 1;
};

// What one process of a PETSc solve held.
struct RankShare {
  // Its rows of the matrix: the first one and how many.
  std::uint64_t FirstRow = 0;
  std::uint64_t Rows = 0;
  // The matrix entries it stores (PETSc's count).
  std::uint64_t MatrixEntries = 0;
  // Its peak resident memory (the process's high-water mark after the solve).
  std::uint64_t PeakBytes = 0;
};

// The axial case's figures.
struct AxialFigures {
  // E*: the reaction over the area of the nodes' extent across the axis, over the strain.
  double EffectiveModulus = 0.0;
  // The two lateral axes, and Poisson's ratio from each pair of side faces' mean motion.
  std::array<int, 2> LateralAxes{};
  std::array<double, 2> PoissonRatio{};
  // Total force on the moved face along the axis.
  double Reaction = 0.0;
  // The moved face's displacement, and the strain it is of the nodes' extent along the axis.
  double Displacement = 0.0;
  double Strain = 0.0;
  // The nodes' extent along the axis and the area of their extent across it.
  double Length = 0.0;
  double Area = 0.0;
  // E* over the lattice's mass (the solid's volume times the density).
  double SpecificStiffness = 0.0;
};

// The periodic case's figures. Voigt order: xx, yy, zz, yz, xz, xy, shear strains engineering.
struct PeriodicFigures {
  // The effective elasticity matrix, row by row.
  std::array<double, 36> Stiffness{};
  // E*, G* (yz, xz, xy) and nu*_ij (i loaded, j lateral: xy, xz, yx, yz, zx, zy) from its
  // inverse.
  std::array<double, 3> YoungsModulus{};
  std::array<double, 3> ShearModulus{};
  std::array<double, 6> PoissonRatio{};
  // Zener's ratio 2 C44 / (C11 - C12), 1 for an isotropic lattice, and the largest E* over the
  // smallest.
  double ZenerRatio = 0.0;
  double ModulusRatio = 0.0;
  // The periodic box's volume (the nodes' extent).
  double Volume = 0.0;
};

// The custom case's figures.
struct CustomFigures {
  // Total applied force and the total reaction at the held components (force, then moment
  // about the origin).
  std::array<double, 6> Applied{};
  std::array<double, 6> Reaction{};
};

struct MechanicsResult {
  LoadCase Case = LoadCase::Axial;
  // The path chosen, as shown to users: "direct (CHOLMOD supernodal Cholesky)", "conjugate
  // gradient (PETSc, algebraic multigrid)", ...
  std::string Solver;
  std::uint32_t Iterations = 0;
  MemoryEstimate Memory;

  // PETSc's processes and what each held (empty for the embedded solvers).
  std::vector<RankShare> Ranks;

  // Lattice totals: the beams' volume as truncated cones summed (overlaps counted per beam),
  // the solid's volume (the beams' union, LatticeDesign's measure), its mass, the nodes'
  // extent's volume, the volume the density is taken against (the part's, else the nodes'
  // extent's) and the relative density (solid over reference, as `lattice info` gives it; 0
  // when the reference has no volume).
  double BeamVolume = 0.0;
  double SolidVolume = 0.0;
  double Mass = 0.0;
  double BoxVolume = 0.0;
  double ReferenceVolume = 0.0;
  double RelativeDensity = 0.0;

  AxialFigures Axial;
  PeriodicFigures Periodic;
  CustomFigures Custom;

  // The largest reaction imbalance, relative to the largest nodal force: equilibrium's check.
  double Imbalance = 0.0;
  double MaxDisplacement = 0.0;
  double MaxVonMises = 0.0;
  // The largest von Mises stress over the yield stress, when one was given.
  std::optional<double> MaxUtilisation;

  // Per node, in vertex order, three values each: displacement and rotation. The periodic case
  // keeps the field of the unit strain along the settings' axis.
  std::vector<double> NodeDisplacement;
  std::vector<double> NodeRotation;
  // Per node, six values each: the force and moment the beams exert on it, which is what
  // the supports and loads put on it.
  std::vector<double> NodeForce;
  // Per beam, in GetBeams order, twelve values each: at the start then the end, the axial
  // force (tension positive), the two shear forces, the torsion and the two bending moments,
  // in the beam's own axes.
  std::vector<double> BeamEndForces;
  // Per beam: the largest von Mises stress from axial force, bending and torsion at either
  // end's outer fibre, and its utilisation (when a yield stress was given).
  std::vector<double> BeamVonMises;
  std::vector<double> BeamUtilisation;

  // The lowest linear buckling load factors found, ascending: the load case's loads (or
  // displacements) times a factor make the frame buckle. Fewer than asked when the loads
  // compress too few beams.
  std::vector<double> BucklingFactors;
  // Per factor, the mode's displacement by node (three values each), largest component 1.
  std::vector<std::vector<double>> BucklingModes;
};

} // namespace LatticeMechanics

#endif
