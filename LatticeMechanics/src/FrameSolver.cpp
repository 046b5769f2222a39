/*
 * Computes how a lattice of beams deforms in an axial, custom or periodic load case, and derives
 * stresses, stiffness figures and buckling modes from that. Solve checks settings and memory,
 * flattens the lattice into a FrameModel and expresses the load case as a DofMap, which assembly,
 * solver and recovery of the full field share. The unknowns come from LinearSolver or PETSc while
 * the solid volume is measured on other threads. Beam forces follow from the recovered field,
 * nodal forces from the beam forces and buckling from the axial forces, so these steps must keep
 * their order.
 */
#include "FrameSolver.h"

#include "AvailableMemory.h"
#include "BeamElement.h"
#include "BucklingSolver.h"
#include "DofMap.h"
#include "FrameModel.h"
#include "Interrupter.h"
#include "LatticeMeasures.h"
#include "LatticeNBModel.h"
#include "LinearSolver.h"
#include "LoadPlan.h"
#include "MathConstants.h"
#include "MechanicsError.h"
#include "PeriodicTies.h"
#include "PetscRuntime.h"
#if defined(LATTICEMECHANICS_HAS_PETSC)
#include "PetscSystem.h"
#endif
#include "ProgressStage.h"

#include <tbb/blocked_range.h>
#include <tbb/combinable.h>
#include <tbb/parallel_for.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <sstream>

namespace LatticeMechanics {

namespace {

// A task run on TBB's threads beside the caller's work; Wait rethrows its exception, and leaving
// the scope without Wait (an exception) still waits for it.
class BesideTask {
public:
  template <class Body>
  explicit BesideTask(Body body) {
    Group.run(std::move(body));
  }
  // The wait comes before anything the body refers to in the enclosing scope can be destroyed,
  // provided it was declared earlier. Exceptions are swallowed because one leaving a destructor
  // would end the program.
  ~BesideTask() {
    try {
      Group.wait();
    } catch (...) { // NOLINT(bugprone-empty-catch): the caller's exception is already in flight
    }
  }
  BesideTask(const BesideTask&) = delete;
  BesideTask& operator=(const BesideTask&) = delete;
  void Wait() { Group.wait(); }

private:
  tbb::task_group Group;
};

// The start node's six equations come first, then the end node's, matching the rows of the 12 x 12
// element matrices. Negative entries, which have no unknown, are passed on for the caller to skip.
std::array<std::int64_t, 12> EquationsOf(const DofMap& map, const FrameModel::Beam& beam) {
  std::array<std::int64_t, 12> equations{};
  for (std::size_t k = 0; k < 6; ++k) {
    equations[k] = map.Equation[6 * std::size_t{beam.Start} + k];
    equations[6 + k] = map.Equation[6 * std::size_t{beam.End} + k];
  }
  return equations;
}

BeamElement ElementOf(const FrameModel& frame, const FrameModel::Beam& beam,
                      const MechanicsSettings& settings) {
  return BeamElement(frame.Position(beam.Start), frame.Position(beam.End), beam.StartRadius,
                     beam.EndRadius, settings.Solid, settings.Theory);
}

// Gathers a beam's 12 rows from a field with six rows per node and one column per load case, in
// the same start-then-end order as EquationsOf.
Eigen::Matrix<double, 12, Eigen::Dynamic> BeamColumns(const Eigen::MatrixXd& field,
                                                      const FrameModel::Beam& beam) {
  Eigen::Matrix<double, 12, Eigen::Dynamic> columns(12, field.cols());
  columns.topRows<6>() = field.middleRows<6>(6 * Eigen::Index{beam.Start});
  columns.bottomRows<6>() = field.middleRows<6>(6 * Eigen::Index{beam.End});
  return columns;
}

// Runs body(beam) over all beams in parallel, in rounds between which progress is checked.
template <class Body>
void ForEachBeam(std::size_t beams, LatticeProgress::Interrupter& progress, const Body& body) {
  // 10,000 beams run in three rounds ending at 4096, 8192 and 10,000; 1,000,000 beams run in fifty
  // rounds of 20,000. Within a round the body runs concurrently, so it may write only to places
  // that belong to its own beam or thread.
  const std::size_t round = std::max<std::size_t>(4096, beams / 50);
  for (std::size_t first = 0; first < beams; first += round) {
    const std::size_t last = std::min(beams, first + round);
    tbb::parallel_for(tbb::blocked_range<std::size_t>(first, last),
                      [&body](const tbb::blocked_range<std::size_t>& range) {
                        for (std::size_t beam = range.begin(); beam != range.end(); ++beam) {
                          body(beam);
                        }
                      });
    progress.checkSteps(last, beams);
  }
}

// The upper triangle of P^T K P, K's element matrices (in the lattice's axes) from matrixOf(beam).
template <class MatrixOf>
LinearSolver::Matrix UpperMatrix(const FrameModel& frame, const DofMap& map,
                                 LatticeProgress::Interrupter& progress, const MatrixOf& matrixOf) {
  const std::size_t beams = frame.NumBeams();
  // Running totals of the entries per beam: beam b fills triplets first[b] up to, but not
  // including, first[b + 1]. Counting beforehand gives each beam a range of its own, so the
  // parallel pass needs no lock and the list's order does not depend on the threads.
  std::vector<std::uint64_t> first(beams + 1, 0);
  for (std::size_t beam = 0; beam < beams; ++beam) {
    const std::array<std::int64_t, 12> eq = EquationsOf(map, frame.BeamAt(beam));
    std::uint64_t count = 0;
    for (std::size_t i = 0; i < 12; ++i) {
      for (std::size_t j = 0; j < 12; ++j) {
        // A beam with 12 distinct unknowns gives 12 * 13 / 2 = 78 entries. Where periodic ties
        // give both ends the same unknown, (i, j) and (j, i) both land on the diagonal and both
        // belong in its sum, which is why equations are compared and not i and j.
        count += eq[i] >= 0 && eq[j] >= 0 && eq[i] <= eq[j] ? 1 : 0;
      }
    }
    first[beam + 1] = first[beam] + count;
  }
  std::vector<Eigen::Triplet<double, int>> triplets(first[beams]);
  ForEachBeam(beams, progress, [&](std::size_t beam) {
    // Called exactly once per beam; Assemble relies on this to store the beam's load as a side
    // effect.
    const BeamElement::Matrix12 k = matrixOf(beam);
    const std::array<std::int64_t, 12> eq = EquationsOf(map, frame.BeamAt(beam));
    std::uint64_t at = first[beam];
    for (std::size_t i = 0; i < 12; ++i) {
      for (std::size_t j = 0; j < 12; ++j) {
        // This condition must stay the same as in the counting loop, or a beam would write outside
        // its own range.
        if (eq[i] >= 0 && eq[j] >= 0 && eq[i] <= eq[j]) {
          // The narrowing to int holds because Solve refuses INT32_MAX or more unknowns.
          triplets[at++] = Eigen::Triplet<double, int>(
              static_cast<int>(eq[i]), static_cast<int>(eq[j]),
              k(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(j)));
        }
      }
    }
  });
  LinearSolver::Matrix upper(map.Unknowns, map.Unknowns);
  // Entries with equal row and column are added up, which is how beams meeting at a node combine
  // their stiffness.
  upper.setFromTriplets(triplets.begin(), triplets.end());
  return upper;
}

struct Assembled {
  LinearSolver::Matrix Upper;
  Eigen::MatrixXd Rhs;
};

// P^T K P and P^T (f - K g), element by element.
Assembled Assemble(const FrameModel& frame, const DofMap& map, const MechanicsSettings& settings,
                   LatticeProgress::Interrupter& progress) {
  const LatticeProgress::ProgressStage stage(progress, "assembling");
  const std::size_t beams = frame.NumBeams();
  const Eigen::Index cases = map.Offsets.cols();
  Eigen::MatrixXd beamLoads(12 * static_cast<Eigen::Index>(beams), cases);
  Assembled system;
  system.Upper = UpperMatrix(frame, map, progress, [&](std::size_t beam) {
    const FrameModel::Beam& record = frame.BeamAt(beam);
    // The stiffness is built once and used twice: returned for the matrix, and multiplied by the
    // prescribed offsets for the right-hand side. Each beam writes its own 12 rows of beamLoads,
    // so threads do not collide.
    BeamElement::Matrix12 k = ElementOf(frame, record, settings).GlobalStiffness();
    beamLoads.middleRows<12>(12 * static_cast<Eigen::Index>(beam)) =
        k * BeamColumns(map.Offsets, record);
    return k;
  });
  system.Rhs = Eigen::MatrixXd::Zero(map.Unknowns, cases);
  // Several degrees of freedom may share an equation, so their loads are added, not assigned.
  // Loads on held ones have no row to go to.
  for (std::size_t d = 0; d < map.Equation.size(); ++d) {
    if (map.Equation[d] >= 0) {
      system.Rhs.row(map.Equation[d]) += map.Loads.row(static_cast<Eigen::Index>(d));
    }
  }
  // Runs serially because beams that meet at a node update the same rows. Moving K g to the right
  // turns prescribed motion into a load: a spring of stiffness 5 whose far end is moved by 2 puts
  // +10 on its near end.
  for (std::size_t beam = 0; beam < beams; ++beam) {
    const std::array<std::int64_t, 12> eq = EquationsOf(map, frame.BeamAt(beam));
    for (std::size_t i = 0; i < 12; ++i) {
      if (eq[i] >= 0) {
        system.Rhs.row(eq[i]) -=
            beamLoads.row(12 * static_cast<Eigen::Index>(beam) + static_cast<Eigen::Index>(i));
      }
    }
  }
  return system;
}

// Builds the map for the axial and custom cases, with a single load column. A held component keeps
// equation -1 and puts its prescribed value in Offsets; the free ones are numbered in node order.
// With node 0 fully held and node 1 free, node 1 gets equations 0 to 5.
DofMap PlanMap(const LoadPlan& plan, std::size_t nodes) {
  DofMap map;
  map.Equation.assign(6 * nodes, -1);
  map.Offsets = Eigen::MatrixXd::Zero(static_cast<Eigen::Index>(6 * nodes), 1);
  map.Loads = Eigen::MatrixXd::Zero(static_cast<Eigen::Index>(6 * nodes), 1);
  map.Slot.resize(nodes);
  map.SlotNode.resize(nodes);
  for (std::size_t node = 0; node < nodes; ++node) {
    map.Slot[node] = map.SlotNode[node] = static_cast<std::uint32_t>(node);
    for (std::size_t k = 0; k < 6; ++k) {
      const std::size_t d = 6 * node + k;
      if (plan.Held()[node][k]) {
        map.Offsets(static_cast<Eigen::Index>(d), 0) = *plan.Held()[node][k];
      } else {
        map.Equation[d] = map.Unknowns++;
      }
      map.Loads(static_cast<Eigen::Index>(d), 0) = plan.Loads()[node][k];
    }
  }
  return map;
}

// The unit strain of Voigt component c (engineering shears).
Eigen::Matrix3d UnitStrain(int component) {
  Eigen::Matrix3d strain = Eigen::Matrix3d::Zero();
  if (component < 3) {
    strain(component, component) = 1.0;
  } else {
    // Components 3, 4 and 5 are yz, xz and xy. An engineering shear of 1 is split into 0.5 on each
    // side of the diagonal.
    const int i = component == 3 ? 1 : 0;
    const int j = component == 5 ? 1 : 2;
    strain(i, j) = strain(j, i) = 0.5;
  }
  return strain;
}

// Builds the map for six load cases, one per unit strain. Each node moves by strain times position
// plus a fluctuation that tied nodes share, so the displacements of tied nodes differ by exactly
// the strain times their separation. Loads stay zero: the offsets alone drive the deformation.
DofMap PeriodicMap(const FrameModel& frame, const PeriodicTies& ties) {
  DofMap map;
  const std::size_t nodes = frame.NumNodes();
  map.Equation.assign(6 * nodes, -1);
  map.Offsets = Eigen::MatrixXd::Zero(static_cast<Eigen::Index>(6 * nodes), 6);
  map.Loads = Eigen::MatrixXd::Zero(static_cast<Eigen::Index>(6 * nodes), 6);
  std::vector<std::int64_t> firstEquation(nodes, -1);
  // Holding the fluctuation's translations at one group of tied nodes removes the rigid shifts,
  // which would otherwise leave the matrix singular. The group's rotations stay unknown.
  const std::uint32_t pinned = ties.Representative(0);
  map.Slot.resize(nodes);
  std::vector<std::uint32_t> slotOf(nodes, 0);
  for (std::size_t node = 0; node < nodes; ++node) {
    const std::uint32_t rep = ties.Representative(static_cast<std::uint32_t>(node));
    // Groups are numbered when first met. If nodes 0 and 2 are tied and node 1 stands alone, the
    // first group takes equations 0 to 2 and node 1 takes 3 to 8, making 9 unknowns and two slots.
    if (firstEquation[rep] < 0) {
      firstEquation[rep] = map.Unknowns;
      map.Unknowns += rep == pinned ? 3 : 6;
      slotOf[rep] = static_cast<std::uint32_t>(map.SlotNode.size());
      map.SlotNode.push_back(rep);
    }
    map.Slot[node] = slotOf[rep];
  }
  const Eigen::Vector3d& origin = frame.Min();
  Eigen::Matrix3d strains[6];
  for (int c = 0; c < 6; ++c) {
    strains[c] = UnitStrain(c);
  }
  for (std::size_t node = 0; node < nodes; ++node) {
    const std::uint32_t rep = ties.Representative(static_cast<std::uint32_t>(node));
    for (std::size_t k = 0; k < 6; ++k) {
      if (rep == pinned) {
        // The pinned group has equations for its rotations only, so component 3 maps to its first
        // equation and component 5 to its third.
        map.Equation[6 * node + k] = k < 3 ? -1 : firstEquation[rep] + std::int64_t(k) - 3;
      } else {
        map.Equation[6 * node + k] = firstEquation[rep] + std::int64_t(k);
      }
    }
    const Eigen::Vector3d x = frame.Position(node) - origin;
    for (int c = 0; c < 6; ++c) {
      // Under unit xy shear a node at (2, 4, 0) from the origin is offset by (2, 1, 0). Rotation
      // offsets stay zero because a symmetric strain contains no rigid turn.
      map.Offsets.block<3, 1>(6 * static_cast<Eigen::Index>(node), c) = strains[c] * x;
    }
  }
  return map;
}

// The conjugate-gradient path's bytes: the matrix with both triangles (entries of the upper
// one given), algebraic multigrid's coarser levels and interpolation (measured at about as much
// again), the near null space and the iteration's vectors.
std::uint64_t IterativeBytes(std::uint64_t upperEntries, std::uint64_t unknowns,
                             std::uint64_t cases) {
  // With 1000 upper entries, 60 unknowns and one case this is 2 * (24,000 + 480) + 21 * 480 =
  // 59,040 bytes.
  return 2 * (2 * upperEntries * 12 + unknowns * 8) + (20 + cases) * unknowns * 8;
}

// Three significant digits for messages: 1234567 is shown as 1.23e+06.
std::string Figure(double value) {
  std::ostringstream text;
  text.precision(3);
  text << value;
  return text.str();
}

} // namespace

// Refuses bad settings before any work is done: Estimate calls it first, and Solve goes through
// Estimate. The floating-point tests are negated comparisons, so a value that is not a number
// fails them as well.
void FrameSolver::CheckSettings(const MechanicsSettings& settings) {
  const Material& m = settings.Solid;
  if (!(m.YoungsModulus > 0.0) || !std::isfinite(m.YoungsModulus)) {
    throw MechanicsError("Young's modulus must be a positive finite number, not " +
                         Figure(m.YoungsModulus));
  }
  // At -1 the shear modulus E / (2 (1 + nu)) has no finite value, and at 0.5 the bulk modulus E /
  // (3 (1 - 2 nu)) has none, so both ends are excluded.
  if (!(m.PoissonRatio > -1.0 && m.PoissonRatio < 0.5)) {
    throw MechanicsError("Poisson's ratio must lie inside (-1, 0.5), not " +
                         Figure(m.PoissonRatio));
  }
  if (!(m.Density > 0.0) || !std::isfinite(m.Density)) {
    throw MechanicsError("the density must be a positive finite number, not " + Figure(m.Density));
  }
  if (settings.Axis < 0 || settings.Axis > 2) {
    throw MechanicsError("the axis must be x, y or z");
  }
  // Only the magnitude is limited, so a negative strain is accepted. Zero is refused because the
  // axial figures divide by the strain.
  if (!(std::fabs(settings.Strain) > 0.0 && std::fabs(settings.Strain) < 1.0)) {
    throw MechanicsError("the strain must be non-zero and of magnitude below 1, not " +
                         Figure(settings.Strain));
  }
  if (!(settings.Tolerance > 0.0 && settings.Tolerance < 0.1)) {
    throw MechanicsError("the matching tolerance must lie inside (0, 0.1), not " +
                         Figure(settings.Tolerance));
  }
  if (!(settings.IterativeTolerance > 0.0 && settings.IterativeTolerance < 1.0)) {
    throw MechanicsError("the iterative tolerance must lie inside (0, 1)");
  }
  if (settings.BucklingModes > MechanicsSettings::MostBucklingModes) {
    throw MechanicsError("at most " + std::to_string(MechanicsSettings::MostBucklingModes) +
                         " buckling modes can be asked for, not " +
                         std::to_string(settings.BucklingModes));
  }
  if (settings.BucklingModes > 0 && settings.Case == LoadCase::Periodic) {
    throw MechanicsError("buckling belongs to the axial case and load files, not the periodic "
                         "case");
  }
  if (settings.BucklingModes > 0 && settings.Solver != SolverChoice::Automatic &&
      settings.Solver != SolverChoice::Direct) {
    throw MechanicsError("buckling reuses the direct solver's factor: choose the direct solver "
                         "(or the automatic choice)");
  }
  if (settings.PartVolume &&
      (!(*settings.PartVolume > 0.0) || !std::isfinite(*settings.PartVolume))) {
    throw MechanicsError("the part's volume must be a positive finite number, not " +
                         Figure(*settings.PartVolume));
  }
  if (settings.YieldStress &&
      (!(*settings.YieldStress > 0.0) || !std::isfinite(*settings.YieldStress))) {
    throw MechanicsError("the yield stress must be a positive finite number, not " +
                         Figure(*settings.YieldStress));
  }
}

// Works from node and beam counts alone, so it can run before the frame is built. Unknowns is an
// upper bound here, since held and tied degrees of freedom are not yet taken off.
MemoryEstimate FrameSolver::Estimate(const LatticeNBModel& lattice,
                                     const MechanicsSettings& settings) {
  CheckSettings(settings);
  MemoryEstimate memory;
  const std::uint64_t nodes = lattice.NumNodes();
  const std::uint64_t beams = lattice.NumBeams();
  const std::uint64_t cases = settings.Case == LoadCase::Periodic ? 6 : 1;
  memory.Unknowns = 6 * nodes;
  // 21 is the upper triangle of a node's own 6 x 6 block and 36 the full block coupling a beam's
  // two nodes. A cube's 8 nodes and 12 edges give 168 + 432 = 600 entries.
  memory.MatrixEntries = 21 * nodes + 36 * beams;
  // The frame's arrays, the assembly list (at most 78 entries a beam), the matrix, the
  // per-beam loads and results, the fields.
  // The density measure beside it takes about 150 bytes a beam.
  memory.AssemblyBytes = nodes * 40 + beams * 192 + beams * 78 * 16 + memory.MatrixEntries * 12 +
                         beams * 12 * 8 * (cases + 2) + nodes * 6 * 8 * (3 * cases + 2);
  // Nested dissection of a 3-D frame: the factor grows about as the unknowns to the 4/3.
  const double unknowns = static_cast<double>(memory.Unknowns);
  // One million unknowns give 96 * 10^8 bytes, about 9.6 GB.
  memory.DirectBytes = static_cast<std::uint64_t>(8.0 * 12.0 * std::pow(unknowns, 4.0 / 3.0));
  memory.IterativeBytes = IterativeBytes(memory.MatrixEntries, memory.Unknowns, cases);
  memory.Ranks = static_cast<std::uint32_t>(PetscRuntime::Size());
  // A limit in the settings replaces the measured figure. Solve skips its own memory checks when
  // the value is 0.
  memory.AvailableBytes =
      settings.MemoryLimitBytes ? *settings.MemoryLimitBytes : LatticeMemory::AvailableBytes();
  return memory;
}

// Runs one analysis from start to finish, handing the heavy loops over beams to TBB. A check that
// fails throws MechanicsError, so no partly filled result is returned.
MechanicsResult FrameSolver::Solve(const LatticeNBModel& lattice, const MechanicsSettings& settings,
                                   LatticeProgress::Interrupter& progress) {
  MemoryEstimate memory = Estimate(lattice, settings);
  if (memory.AvailableBytes != 0 && memory.AssemblyBytes > memory.AvailableBytes) {
    throw MechanicsError("assembling the frame needs about " +
                         LatticeMemory::BytesText(memory.AssemblyBytes) + ", more than the " +
                         LatticeMemory::BytesText(memory.AvailableBytes) + " available");
  }
  const FrameModel frame(lattice);
  const std::size_t nodes = frame.NumNodes();
  const std::size_t beams = frame.NumBeams();

  MechanicsResult result;
  result.Case = settings.Case;
  result.BeamVolume = frame.BeamVolume();
  const Eigen::Vector3d extent = frame.Max() - frame.Min();
  // A lattice lying in a plane along the axes has a box volume of 0, which the periodic case
  // refuses further down.
  result.BoxVolume = extent.prod();

  // The plan is kept beyond the map because its faces, holds and loads are read again for the
  // axial and custom figures. It stays empty in the periodic case.
  LoadPlan plan;
  DofMap map;
  if (settings.Case == LoadCase::Periodic) {
    const PeriodicTies ties(frame, LoadPlan::LengthTolerance(frame, settings.Tolerance));
    map = PeriodicMap(frame, ties);
  } else {
    plan = settings.Case == LoadCase::Axial ? LoadPlan::Axial(frame, settings)
                                            : LoadPlan::Custom(frame, settings);
    plan.CheckHeld(frame);
    map = PlanMap(plan, nodes);
  }
  if (map.Unknowns == 0) {
    throw MechanicsError("every degree of freedom is held: there is nothing to solve");
  }
  if (map.Unknowns >= std::int64_t{INT32_MAX}) {
    throw MechanicsError("the frame has " + std::to_string(map.Unknowns) +
                         " unknowns, more than one solve holds (2^31 - 1)");
  }
  // The real count replaces the estimate's six per node.
  memory.Unknowns = static_cast<std::uint64_t>(map.Unknowns);

  // The project's one relative density (the beams' union over the part or the node box),
  // measured on TBB's threads beside the solve.
  LatticeDesign::LatticeMeasures measures;
  // The task writes to measures, which is declared ahead of it and so outlives it: if Solve
  // throws, measuring is destroyed first and its destructor waits.
  BesideTask measuring([&measures, &lattice, &settings] {
    measures = LatticeDesign::MeasureLattice(lattice, settings.PartVolume);
  });

  // The path: PETSc's when asked for (or, with Automatic, where the factor does not fit),
  // else the embedded one.
  const bool distributed = settings.Solver == SolverChoice::Distributed;
  bool petsc = distributed;
#if defined(LATTICEMECHANICS_HAS_PETSC)
  // With PETSc built in, the conjugate-gradient choice goes there too; without it, that choice
  // stays with LinearSolver.
  petsc = petsc || settings.Solver == SolverChoice::ConjugateGradient;
#endif
  Assembled system;
  std::unique_ptr<LinearSolver> solver;
  Eigen::MatrixXd unknowns;
  if (!petsc) {
    system = Assemble(frame, map, settings, progress);
    memory.MatrixEntries = static_cast<std::uint64_t>(system.Upper.nonZeros());
    solver = std::make_unique<LinearSolver>(system.Upper, settings, memory, progress);
    // A deferred solve moves to the PETSc path. The solver and the assembled system are released
    // first, so their memory is free before PETSc sets up its own.
    if (solver->Deferred()) {
      petsc = true;
      solver.reset();
      system = Assembled();
    } else {
      // Only buckling reads the matrix again, so otherwise its memory is given back before the
      // solve.
      if (settings.BucklingModes == 0) {
        system.Upper = LinearSolver::Matrix();
      }
      unknowns = solver->Solve(system.Rhs, progress);
      result.Solver = solver->Name();
      result.Iterations = solver->Iterations();
    }
  }
#if defined(LATTICEMECHANICS_HAS_PETSC)
  if (petsc) {
    PetscRuntime::Require();
    memory.IterativeBytes = Estimate(lattice, settings).IterativeBytes;
    if (memory.AvailableBytes != 0 && memory.IterativeBytes > memory.AvailableBytes) {
      throw MechanicsError("the solve needs about " +
                           LatticeMemory::BytesText(memory.IterativeBytes) +
                           " by conjugate gradients, more than the " +
                           LatticeMemory::BytesText(memory.AvailableBytes) + " available");
    }
    // PETSc receives a function that yields one beam's stiffness at a time instead of an assembled
    // matrix; system is empty on this path.
    PetscSystem parallel(
        frame, map, settings, distributed,
        [&](std::size_t beam) {
          return ElementOf(frame, frame.BeamAt(beam), settings).GlobalStiffness();
        },
        progress);
    unknowns = parallel.Solve(progress);
    result.Solver = parallel.Name();
    result.Iterations = parallel.Iterations();
    result.Ranks = parallel.Shares();
    memory.MatrixEntries = 0;
    for (const RankShare& share : result.Ranks) {
      memory.MatrixEntries += share.MatrixEntries;
    }
  }
#else
  if (petsc) {
    throw MechanicsError("this LatticeMechanics was built without PETSc: the distributed solver "
                         "is not available");
  }
#endif
  result.Memory = memory;
  {
    const LatticeProgress::ProgressStage stage(progress, "measuring");
    // Rethrows an exception from the measuring task. Until this returns, measures may still be
    // being written and must not be read.
    measuring.Wait();
    result.SolidVolume = measures.SolidVolume;
    result.ReferenceVolume = measures.ReferenceVolume;
    result.RelativeDensity =
        std::isfinite(measures.RelativeDensity) ? measures.RelativeDensity : 0.0;
    // Mass rests on the measured union, so material shared by overlapping beams counts once,
    // whereas BeamVolume counts it for each beam.
    result.Mass = result.SolidVolume * settings.Solid.Density;
  }

  // The whole field of every case: offsets plus the unknowns where they apply.
  Eigen::MatrixXd field = map.Offsets;
  // Held rows keep their offset alone, while tied nodes each add the same solved row to an offset
  // of their own.
  for (std::size_t d = 0; d < map.Equation.size(); ++d) {
    if (map.Equation[d] >= 0) {
      field.row(static_cast<Eigen::Index>(d)) += unknowns.row(map.Equation[d]);
    }
  }
  // The periodic case reports the fields of the unit strain along the chosen axis, so they belong
  // to a strain of 1 and are not scaled by settings.Strain.
  const Eigen::Index shown = settings.Case == LoadCase::Periodic ? settings.Axis : 0;

  // Per beam: the end forces of the case shown, and (periodic) the energy products of all.
  result.BeamEndForces.assign(12 * beams, 0.0);
  result.BeamVonMises.assign(beams, 0.0);
  std::vector<double> globalEnd(12 * beams, 0.0);
  // Each thread adds to a matrix of its own, and the periodic branch sums them later. The eval
  // makes the initialiser return a stored matrix, not a lazy expression.
  tbb::combinable<Eigen::MatrixXd> energy(
      [&field] { return Eigen::MatrixXd::Zero(field.cols(), field.cols()).eval(); });
  {
    const LatticeProgress::ProgressStage stage(progress, "forces");
    ForEachBeam(beams, progress, [&](std::size_t beam) {
      const FrameModel::Beam& record = frame.BeamAt(beam);
      const BeamElement element = ElementOf(frame, record, settings);
      const Eigen::Matrix<double, 12, Eigen::Dynamic> u = BeamColumns(field, record);
      if (settings.Case == LoadCase::Periodic) {
        // Entry (i, j) is the work of case j's forces over case i's displacements: this beam's
        // share of box volume times stiffness component (i, j).
        energy.local() += u.transpose() * element.GlobalStiffness() * u;
      }
      const BeamElement::Vector12 local = element.LocalStiffness() * element.ToLocal(u.col(shown));
      const BeamElement::Vector12 global = element.ToGlobal(local);
      for (std::size_t k = 0; k < 12; ++k) {
        globalEnd[12 * beam + k] = global[static_cast<Eigen::Index>(k)];
        // Section forces: minus the start's end load, the end's end load as it is.
        const double sign = k < 6 ? -1.0 : 1.0;
        // A beam pulled with 10 has end loads of -10 at its start and +10 at its end; after the
        // flip both read +10, so tension is positive. globalEnd keeps the unflipped loads, which
        // the nodal sums need.
        result.BeamEndForces[12 * beam + k] = sign * local[static_cast<Eigen::Index>(k)];
      }
      double worst = 0.0;
      for (std::size_t end = 0; end < 2; ++end) {
        const double r = end == 0 ? record.StartRadius : record.EndRadius;
        const double area = Pi * r * r;
        // The polar moment of a solid circle is twice this, hence 2 * inertia in the torsion term.
        const double inertia = 0.25 * Pi * r * r * r * r;
        const double* f = &result.BeamEndForces[12 * beam + 6 * end];
        // Adding the magnitudes of axial and bending stress gives the worse side of the section.
        // The two moments combine by hypot because a circle bends alike in every direction. With r
        // = 1, an axial force of Pi and a moment of Pi / 4, this is 1 + 1 = 2.
        const double normal = std::fabs(f[0]) / area + std::hypot(f[4], f[5]) * r / inertia;
        const double shear = std::fabs(f[3]) * r / (2.0 * inertia);
        // A normal stress of 2 with a shear of 1 gives sqrt(4 + 3), about 2.65. The transverse
        // forces f[1] and f[2] take no part.
        worst = std::max(worst, std::sqrt(normal * normal + 3.0 * shear * shear));
      }
      result.BeamVonMises[beam] = worst;
    });
  }

  result.NodeDisplacement.assign(3 * nodes, 0.0);
  result.NodeRotation.assign(3 * nodes, 0.0);
  result.NodeForce.assign(6 * nodes, 0.0);
  for (std::size_t node = 0; node < nodes; ++node) {
    for (std::size_t k = 0; k < 3; ++k) {
      result.NodeDisplacement[3 * node + k] = field(static_cast<Eigen::Index>(6 * node + k), shown);
      result.NodeRotation[3 * node + k] = field(static_cast<Eigen::Index>(6 * node + 3 + k), shown);
    }
    result.MaxDisplacement = std::max(result.MaxDisplacement,
                                      Eigen::Vector3d(&result.NodeDisplacement[3 * node]).norm());
  }
  // Runs serially because beams share nodes. The end loads of the beams at a node add up to the
  // external force there, load and reaction together.
  for (std::size_t beam = 0; beam < beams; ++beam) {
    const FrameModel::Beam& record = frame.BeamAt(beam);
    for (std::size_t k = 0; k < 6; ++k) {
      result.NodeForce[6 * std::size_t{record.Start} + k] += globalEnd[12 * beam + k];
      result.NodeForce[6 * std::size_t{record.End} + k] += globalEnd[12 * beam + 6 + k];
    }
    result.MaxVonMises = std::max(result.MaxVonMises, result.BeamVonMises[beam]);
  }
  if (settings.YieldStress) {
    result.BeamUtilisation.resize(beams);
    for (std::size_t beam = 0; beam < beams; ++beam) {
      // A value of 1 means the yield stress is reached: 150 against 250 gives 0.6.
      result.BeamUtilisation[beam] = result.BeamVonMises[beam] / *settings.YieldStress;
    }
    result.MaxUtilisation = result.MaxVonMises / *settings.YieldStress;
  }

  // Equilibrium: the nodal forces sum to zero as forces and as moments, and at the unknowns
  // they equal the loads.
  double largest = 0.0;
  Eigen::Matrix<double, 6, 1> total = Eigen::Matrix<double, 6, 1>::Zero();
  double residual = 0.0;
  // Moments are divided by the box diagonal so that they compare with forces. The tiny floor keeps
  // the divisor above zero.
  const double scale = std::max(extent.norm(), 1e-300);
  for (std::size_t node = 0; node < nodes; ++node) {
    const Eigen::Vector3d force(&result.NodeForce[6 * node]);
    const Eigen::Vector3d moment(&result.NodeForce[6 * node + 3]);
    largest = std::max({largest, force.norm(), moment.norm() / scale});
    total.head<3>() += force;
    // Moments are taken about the box's lowest corner, so each force adds its lever arm's share to
    // the node's own moment.
    total.tail<3>() += moment + (frame.Position(node) - frame.Min()).cross(force);
    for (std::size_t k = 0; k < 6; ++k) {
      const std::size_t d = 6 * node + k;
      // At a held component the difference is the reaction and not an error, so it is left out. In
      // the periodic case tied nodes pass forces to one another and balance only as a group, so a
      // test node by node would not hold.
      if (map.Equation[d] >= 0 && settings.Case != LoadCase::Periodic) {
        residual = std::max(
            residual, std::fabs(result.NodeForce[d] - map.Loads(static_cast<Eigen::Index>(d), 0)) /
                          (k < 3 ? 1.0 : scale));
      }
    }
  }
  // Without any nodal force Imbalance keeps its initial value, which avoids 0 / 0.
  if (largest > 0.0) {
    result.Imbalance = std::max({total.head<3>().norm() / largest,
                                 total.tail<3>().norm() / (scale * largest), residual / largest});
  }

  if (settings.Case == LoadCase::Axial) {
    AxialFigures& axial = result.Axial;
    const auto axis = static_cast<std::size_t>(settings.Axis);
    for (std::uint32_t node : plan.HighFace) {
      axial.Reaction += result.NodeForce[6 * std::size_t{node} + axis];
    }
    axial.Displacement = plan.Displacement;
    axial.Length = plan.Length;
    axial.Area = plan.Area;
    axial.Strain = plan.Displacement / plan.Length;
    // A reaction of 200 on an area of 100, with a displacement of 0.1 over a length of 10, gives 2
    // / 0.01 = 200. In compression reaction and strain are both negative, so the modulus stays
    // positive.
    axial.EffectiveModulus = axial.Reaction / axial.Area / axial.Strain;
    axial.SpecificStiffness = axial.EffectiveModulus / result.Mass;
    axial.LateralAxes = plan.LateralAxes;
    for (std::size_t side = 0; side < 2; ++side) {
      const auto lateral = static_cast<std::size_t>(plan.LateralAxes[side]);
      const auto mean = [&](const std::vector<std::uint32_t>& face) {
        double sum = 0.0;
        for (std::uint32_t node : face) {
          sum += result.NodeDisplacement[3 * std::size_t{node} + lateral];
        }
        // The mean needs a face with at least one node.
        return sum / static_cast<double>(face.size());
      };
      // If the high side moves by -0.003 and the low side by +0.003 over a width of 2, the lateral
      // strain is -0.003; with an axial strain of 0.01 the ratio is 0.3.
      const double lateralStrain =
          (mean(plan.SideHigh[side]) - mean(plan.SideLow[side])) / extent[plan.LateralAxes[side]];
      axial.PoissonRatio[side] = -lateralStrain / axial.Strain;
    }
  } else if (settings.Case == LoadCase::Custom) {
    // Applied and Reaction are summed with moments about the origin of coordinates, unlike the
    // balance check above, which uses the box corner.
    for (std::size_t node = 0; node < nodes; ++node) {
      const Eigen::Vector3d& p = frame.Position(node);
      Eigen::Matrix<double, 6, 1> applied;
      Eigen::Matrix<double, 6, 1> reaction = Eigen::Matrix<double, 6, 1>::Zero();
      for (std::size_t k = 0; k < 6; ++k) {
        applied[static_cast<Eigen::Index>(k)] = plan.Loads()[node][k];
        // NodeForce holds load and reaction together, so the load is taken off to leave the
        // support's share. Free components keep a reaction of zero.
        if (plan.Held()[node][k]) {
          reaction[static_cast<Eigen::Index>(k)] =
              result.NodeForce[6 * node + k] - plan.Loads()[node][k];
        }
      }
      for (auto* vector : {&applied, &reaction}) {
        const Eigen::Vector3d force = vector->head<3>();
        vector->tail<3>() += p.cross(force);
        for (std::size_t k = 0; k < 6; ++k) {
          (vector == &applied ? result.Custom.Applied : result.Custom.Reaction)[k] +=
              (*vector)[static_cast<Eigen::Index>(k)];
        }
      }
    }
  } else {
    PeriodicFigures& periodic = result.Periodic;
    periodic.Volume = result.BoxVolume;
    if (!(periodic.Volume > 0.0)) {
      throw MechanicsError("the periodic box has no volume: the lattice's nodes lie in a plane");
    }
    Eigen::MatrixXd stiffness = Eigen::MatrixXd::Zero(6, 6);
    energy.combine_each([&stiffness](const Eigen::MatrixXd& part) { stiffness += part; });
    // A unit strain's energy product equals stiffness times volume, so dividing by the box volume
    // leaves the effective stiffness.
    stiffness /= periodic.Volume;
    // Averaging with the transpose removes rounding differences between the two triangles. The
    // eval is needed because the transpose reads entries that the assignment overwrites.
    stiffness = 0.5 * (stiffness + stiffness.transpose()).eval();
    for (Eigen::Index i = 0; i < 6; ++i) {
      for (Eigen::Index j = 0; j < 6; ++j) {
        periodic.Stiffness[static_cast<std::size_t>(6 * i + j)] = stiffness(i, j);
      }
    }
    const Eigen::LDLT<Eigen::MatrixXd> ldlt(stiffness);
    // Positive pivots throughout mean that every strain costs energy. The success flag alone does
    // not show this, so the smallest pivot is tested too.
    if (ldlt.info() != Eigen::Success || !(ldlt.vectorD().minCoeff() > 0.0)) {
      throw MechanicsError("the periodic lattice's stiffness matrix is singular: it does not "
                           "resist every strain (a mechanism)");
    }
    const Eigen::MatrixXd compliance = ldlt.solve(Eigen::MatrixXd::Identity(6, 6));
    for (std::size_t i = 0; i < 3; ++i) {
      const auto ii = static_cast<Eigen::Index>(i);
      // A diagonal compliance is the strain per unit stress with all other stresses zero, so its
      // inverse is the modulus. The shear moduli follow in the order yz, xz, xy.
      periodic.YoungsModulus[i] = 1.0 / compliance(ii, ii);
      periodic.ShearModulus[i] = 1.0 / compliance(ii + 3, ii + 3);
    }
    // The six ratios are stored in the order xy, xz, yx, yz, zx, zy, the first letter being the
    // loaded axis.
    std::size_t at = 0;
    for (Eigen::Index i = 0; i < 3; ++i) {
      for (Eigen::Index j = 0; j < 3; ++j) {
        if (i != j) {
          periodic.PoissonRatio[at++] = -compliance(i, j) / compliance(i, i);
        }
      }
    }
    // An isotropic stiffness gives 1: with entries 3 and 1 and a shear entry of 1, this is 2 * 1 /
    // (3 - 1).
    periodic.ZenerRatio = 2.0 * stiffness(3, 3) / (stiffness(0, 0) - stiffness(0, 1));
    const auto [low, high] =
        std::minmax_element(periodic.YoungsModulus.begin(), periodic.YoungsModulus.end());
    periodic.ModulusRatio = *high / *low;
  }

  // Works from what the direct path left behind: the matrix kept in system.Upper and the factor
  // held by solver.
  if (settings.BucklingModes > 0) {
    // The pre-buckling axial forces' geometric stiffness, on the same unknowns.
    const LinearSolver::Matrix geometric = UpperMatrix(frame, map, progress, [&](std::size_t beam) {
      const FrameModel::Beam& record = frame.BeamAt(beam);
      const BeamElement element = ElementOf(frame, record, settings);
      // Section forces of 10 and 12 give 11. Tension is already positive at both ends, so the mean
      // needs no change of sign.
      const double axialForce =
          0.5 * (result.BeamEndForces[12 * beam] + result.BeamEndForces[12 * beam + 6]);
      const BeamElement::Matrix12 local = BucklingSolver::LocalGeometricStiffness(
          element.Length(), axialForce, 0.5 * (record.StartRadius + record.EndRadius));
      BeamElement::Matrix12 transform = BeamElement::Matrix12::Zero();
      // The same 3 x 3 axes apply to the translations and rotations of both ends, hence four
      // diagonal blocks. They take lattice axes to beam axes, and the product below brings the
      // local matrix back to the lattice's axes.
      for (Eigen::Index block = 0; block < 4; ++block) {
        transform.block<3, 3>(3 * block, 3 * block) = element.Axes();
      }
      return BeamElement::Matrix12(transform.transpose() * local * transform);
    });
    const BucklingSolver::Modes modes =
        BucklingSolver::Solve(system.Upper, geometric, *solver, settings.BucklingModes, progress);
    result.BucklingFactors = modes.Factors;
    for (const Eigen::VectorXd& vector : modes.Vectors) {
      std::vector<double> shape(3 * nodes, 0.0);
      double largest = 0.0;
      for (std::size_t node = 0; node < nodes; ++node) {
        for (std::size_t k = 0; k < 3; ++k) {
          // Mode vectors hold unknowns only, so the map spreads them over the nodes again; a held
          // component does not move in a mode. Rotations are left out of the shape.
          const std::int64_t eq = map.Equation[6 * node + k];
          shape[3 * node + k] = eq >= 0 ? vector[eq] : 0.0;
          largest = std::max(largest, std::fabs(shape[3 * node + k]));
        }
      }
      // A mode has no size of its own, so its largest component is scaled to magnitude 1: (0.2,
      // -0.5, 0) becomes (0.4, -1, 0). A shape without any translation stays zero.
      for (double& value : shape) {
        value = largest > 0.0 ? value / largest : 0.0;
      }
      result.BucklingModes.push_back(std::move(shape));
    }
  }
  return result;
}

} // namespace LatticeMechanics
