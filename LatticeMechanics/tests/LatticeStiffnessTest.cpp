// Whole lattices: scaling of the effective modulus with relative density (bending-dominated bcc,
// stretch-dominated octet), cubic symmetry of periodic cells, blocks approaching the periodic
// answer, equilibrium, rigid motion, and the two solver paths agreeing.
#include "MechanicsFixtures.h"
#include "ParallelSession.h"

#include "LatticeMeasures.h"
#include "LatticeNBModel.h"
#include "MechanicsError.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace LatticeMechanics;

constexpr double Pi = 3.14159265358979323846;

MechanicsSettings Periodic() {
  MechanicsSettings settings;
  settings.Solid = {1.0, 0.3, 1.0};
  settings.Case = LoadCase::Periodic;
  return settings;
}

// The radius that gives a cell of unit edge, beams of total length `length`, that relative
// density (beams as cylinders, as the library counts them).
double RadiusFor(double density, double length) {
  return std::sqrt(density / (Pi * length));
}

double TotalLength(const LatticeNBModel& lattice) {
  double total = 0.0;
  auto [edge, end] = lattice.GetBeams();
  for (; edge != end; ++edge) {
    const auto [a, b] = lattice.GetNodes(*edge);
    const auto& p = lattice[a];
    const auto& q = lattice[b];
    total += std::sqrt((p.X - q.X) * (p.X - q.X) + (p.Y - q.Y) * (p.Y - q.Y) +
                       (p.Z - q.Z) * (p.Z - q.Z));
  }
  return total;
}

TEST(LatticeStiffness, ModulusScalesWithDensityAsBendingOrStretching) {
  struct Cell {
    const char* Name;
    double LowSlope;
    double HighSlope;
  };
  for (const Cell& cell : {Cell{"bcc", 1.9, 2.1}, Cell{"octet", 0.95, 1.10}}) {
    SCOPED_TRACE(cell.Name);
    const double length = TotalLength(*MechanicsFixtures::Block(cell.Name, 1, 0.01));
    // Least squares of log E* against log density over 0.01 to 0.09.
    std::vector<double> x;
    std::vector<double> y;
    for (double density : {0.01, 0.02, 0.04, 0.06, 0.09}) {
      const auto lattice = MechanicsFixtures::Block(cell.Name, 1, RadiusFor(density, length));
      const MechanicsResult result = MechanicsFixtures::Solve(*lattice, Periodic());
      // The one relative density: the beams' union over the node box, as `info` gives it.
      EXPECT_EQ(result.RelativeDensity, LatticeDesign::MeasureLattice(*lattice).RelativeDensity);
      EXPECT_LT(result.RelativeDensity, density);
      x.push_back(std::log(result.RelativeDensity));
      y.push_back(std::log(result.Periodic.YoungsModulus[2]));
    }
    const double n = static_cast<double>(x.size());
    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      sx += x[i];
      sy += y[i];
      sxx += x[i] * x[i];
      sxy += x[i] * y[i];
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    EXPECT_GE(slope, cell.LowSlope);
    EXPECT_LE(slope, cell.HighSlope);
  }
}

TEST(LatticeStiffness, PeriodicCellsHaveCubicSymmetry) {
  for (const char* cell : {"bcc", "octet", "cubic", "kelvin"}) {
    SCOPED_TRACE(cell);
    const auto lattice = MechanicsFixtures::Block(cell, 1, 0.05);
    const MechanicsResult result = MechanicsFixtures::Solve(*lattice, Periodic());
    const auto& c = result.Periodic.Stiffness;
    const auto at = [&c](int i, int j) { return c[static_cast<std::size_t>(6 * i + j)]; };
    const double scale = at(0, 0);
    ASSERT_GT(scale, 0.0);
    for (int i = 0; i < 6; ++i) {
      for (int j = 0; j < 6; ++j) {
        double expected = 0.0;
        if (i < 3 && j < 3) {
          expected = i == j ? at(0, 0) : at(0, 1);
        } else if (i == j) {
          expected = at(3, 3);
        }
        EXPECT_NEAR(at(i, j), expected, 1e-9 * scale) << i << ", " << j;
      }
    }
    EXPECT_NEAR(result.Periodic.ModulusRatio, 1.0, 1e-9);
    EXPECT_GT(at(3, 3), 0.0);
  }
}

TEST(LatticeStiffness, CompressedBlocksApproachThePeriodicModulus) {
  const double radius = 0.04;
  const MechanicsResult periodic =
      MechanicsFixtures::Solve(*MechanicsFixtures::Block("bcc", 1, radius), Periodic());
  MechanicsSettings settings;
  settings.Solid = {1.0, 0.3, 1.0};
  settings.Strain = -0.01;
  double moduli[2] = {};
  int i = 0;
  for (unsigned n : {6U, 8U}) {
    const MechanicsResult block =
        MechanicsFixtures::Solve(*MechanicsFixtures::Block("bcc", n, radius), settings);
    EXPECT_LT(block.Axial.Reaction, 0.0) << "compression pushes back";
    EXPECT_LT(block.Imbalance, 1e-9);
    moduli[i++] = block.Axial.EffectiveModulus;
    // Lateral expansion under compression, alike across both lateral axes.
    EXPECT_GT(block.Axial.PoissonRatio[0], 0.0);
    EXPECT_NEAR(block.Axial.PoissonRatio[0], block.Axial.PoissonRatio[1], 1e-6);
  }
  EXPECT_NEAR(moduli[0], moduli[1], 0.02 * moduli[1]);
  EXPECT_NEAR(moduli[1], periodic.Periodic.YoungsModulus[2], 0.05 * moduli[1]);
}

TEST(LatticeStiffness, ReactionsBalanceLoadsAndRigidMotionStrainsNothing) {
  const auto lattice = MechanicsFixtures::Block("octet", 2, 0.05);
  // Loads: the bottom clamped, a force and a moment on the top face.
  MechanicsSettings loaded;
  loaded.Solid = {5.0, 0.25, 1.0};
  loaded.Case = LoadCase::Custom;
  NodeSetLoad bottom;
  bottom.Name = "bottom";
  bottom.Where.Shape = NodeSelection::Kind::Plane;
  bottom.Where.PlaneAxis = 2;
  bottom.Where.PlaneAt = 0.0;
  bottom.Held = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  NodeSetLoad top = bottom;
  top.Name = "top";
  top.Where.PlaneAt = 2.0;
  top.Held = {};
  top.Force = {0.3, -0.2, -1.0, 0.05, 0.0, 0.1};
  loaded.Loads.Sets = {bottom, top};
  const MechanicsResult result = MechanicsFixtures::Solve(*lattice, loaded);
  EXPECT_LT(result.Imbalance, 1e-9);
  for (std::size_t k = 0; k < 6; ++k) {
    EXPECT_NEAR(result.Custom.Reaction[k], -result.Custom.Applied[k], 1e-9 * 2.0) << k;
  }
  EXPECT_GT(result.MaxVonMises, 0.0);

  // A rigid motion imposed on the bottom nodes: every node follows it, no beam is loaded.
  const Eigen::Vector3d shift(0.01, -0.02, 0.005);
  const Eigen::Vector3d turn(0.002, 0.001, -0.003);
  MechanicsSettings rigid = loaded;
  rigid.Loads.Sets.clear();
  auto [vertex, vertexEnd] = lattice->GetNodes();
  for (; vertex != vertexEnd; ++vertex) {
    const auto& node = (*lattice)[*vertex];
    if (std::fabs(node.Z) > 1e-12) {
      continue;
    }
    NodeSetLoad set = MechanicsFixtures::Clamp({node.X, node.Y, node.Z});
    const Eigen::Vector3d u = shift + turn.cross(Eigen::Vector3d(node.X, node.Y, node.Z));
    set.Held = {u.x(), u.y(), u.z(), turn.x(), turn.y(), turn.z()};
    rigid.Loads.Sets.push_back(set);
  }
  const MechanicsResult moved = MechanicsFixtures::Solve(*lattice, rigid);
  double largestForce = 0.0;
  for (double force : moved.BeamEndForces) {
    largestForce = std::max(largestForce, std::fabs(force));
  }
  // Against the forces of a strain of the motion's size: E A times 0.003.
  EXPECT_LT(largestForce, 1e-9 * 5.0 * Pi * 0.05 * 0.05 * 0.003);
  std::size_t node = 0;
  for (std::tie(vertex, vertexEnd) = lattice->GetNodes(); vertex != vertexEnd; ++vertex, ++node) {
    const auto& record = (*lattice)[*vertex];
    const Eigen::Vector3d u = shift + turn.cross(Eigen::Vector3d(record.X, record.Y, record.Z));
    EXPECT_LT((Eigen::Vector3d(&moved.NodeDisplacement[3 * node]) - u).norm(), 1e-9 * u.norm());
  }
}

TEST(LatticeStiffness, DirectAndIterativePathsAgree) {
  const auto lattice = MechanicsFixtures::Block("bcc", 3, 0.05);
  MechanicsSettings settings;
  settings.Solid = {1.0, 0.3, 1.0};
  settings.Axis = 0;
  settings.Solver = SolverChoice::Direct;
  const MechanicsResult direct = MechanicsFixtures::Solve(*lattice, settings);
  settings.Solver = SolverChoice::ConjugateGradient;
  settings.IterativeTolerance = 1e-12;
  const MechanicsResult iterative = MechanicsFixtures::Solve(*lattice, settings);
  EXPECT_NE(direct.Solver, iterative.Solver);
  EXPECT_GT(iterative.Iterations, 0U);
  EXPECT_NEAR(direct.Axial.EffectiveModulus, iterative.Axial.EffectiveModulus,
              1e-6 * direct.Axial.EffectiveModulus);
  EXPECT_NEAR(direct.Axial.PoissonRatio[0], iterative.Axial.PoissonRatio[0],
              1e-6 * std::fabs(direct.Axial.PoissonRatio[0]));
  // The periodic case: tied nodes share unknowns, one node's translations are held.
  MechanicsSettings periodic = Periodic();
  periodic.Solver = SolverChoice::Direct;
  const MechanicsResult periodicDirect = MechanicsFixtures::Solve(*lattice, periodic);
  periodic.Solver = SolverChoice::ConjugateGradient;
  periodic.IterativeTolerance = 1e-12;
  const MechanicsResult periodicIterative = MechanicsFixtures::Solve(*lattice, periodic);
  const double largest = *std::max_element(periodicDirect.Periodic.Stiffness.begin(),
                                           periodicDirect.Periodic.Stiffness.end());
  for (std::size_t i = 0; i < 36; ++i) {
    EXPECT_NEAR(periodicIterative.Periodic.Stiffness[i], periodicDirect.Periodic.Stiffness[i],
                1e-6 * largest)
        << "entry " << i;
  }
  // A limit below the factor's size, but above what assembly and conjugate gradients take,
  // sends the automatic choice down the iterative path; one below everything is refused.
  const auto larger = MechanicsFixtures::Block("bcc", 8, 0.05);
  settings.Solver = SolverChoice::Automatic;
  settings.IterativeTolerance = 1e-10;
  const MemoryEstimate needs = MechanicsFixtures::Solve(*larger, settings).Memory;
  const std::uint64_t rest = std::max(needs.AssemblyBytes, needs.IterativeBytes);
  ASSERT_GT(needs.DirectBytes, rest);
  settings.MemoryLimitBytes = rest + (needs.DirectBytes - rest) / 2;
  const MechanicsResult chosen = MechanicsFixtures::Solve(*larger, settings);
  EXPECT_EQ(chosen.Solver, iterative.Solver);
  if (ParallelSession::Available()) {
    // Algebraic multigrid with the rigid-body modes: incomplete Cholesky took about four
    // iterations per unknown on this block.
    EXPECT_LT(chosen.Iterations, chosen.Memory.Unknowns / 20) << chosen.Memory.Unknowns;
  }
  settings.MemoryLimitBytes = 1000;
  EXPECT_THROW(MechanicsFixtures::Solve(*larger, settings), MechanicsError);
}

} // namespace
