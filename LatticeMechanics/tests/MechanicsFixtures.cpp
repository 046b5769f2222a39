#include "MechanicsFixtures.h"

#include "BlockGeneration.h"
#include "FrameSolver.h"
#include "Interrupter.h"
#include "LatticeNBModel.h"
#include "UnitCell.h"

namespace MechanicsFixtures {

std::unique_ptr<LatticeNBModel> SingleBeam(const std::array<double, 3>& start,
                                           const std::array<double, 3>& end, double startRadius,
                                           double endRadius) {
  auto lattice = std::make_unique<LatticeNBModel>();
  lattice->AddNode(start[0], start[1], start[2], 0);
  lattice->AddNode(end[0], end[1], end[2], 1);
  lattice->AddBeam(0, 1, 0, startRadius, endRadius);
  return lattice;
}

std::unique_ptr<LatticeNBModel> Block(const std::string& cell, unsigned n, double radius) {
  LatticeDesign::BlockSettings settings;
  settings.Cells[0] = settings.Cells[1] = settings.Cells[2] = n;
  settings.CornerRadius = settings.InnerRadius = radius;
  return LatticeDesign::GenerateBlock(LatticeDesign::UnitCell::BuiltIn(cell), settings);
}

namespace {

LatticeMechanics::NodeSelection Around(const std::array<double, 3>& p) {
  LatticeMechanics::NodeSelection where;
  where.Shape = LatticeMechanics::NodeSelection::Kind::Box;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    where.BoxMin[axis] = p[axis] - 1e-9;
    where.BoxMax[axis] = p[axis] + 1e-9;
  }
  return where;
}

} // namespace

LatticeMechanics::NodeSetLoad Clamp(const std::array<double, 3>& p) {
  LatticeMechanics::NodeSetLoad set;
  set.Name = "clamp";
  set.Where = Around(p);
  for (auto& component : set.Held) {
    component = 0.0;
  }
  return set;
}

LatticeMechanics::NodeSetLoad Load(const std::array<double, 3>& p,
                                   const std::array<double, 6>& force) {
  LatticeMechanics::NodeSetLoad set;
  set.Name = "load";
  set.Where = Around(p);
  set.Force = force;
  return set;
}

LatticeMechanics::MechanicsResult Solve(const LatticeNBModel& lattice,
                                        const LatticeMechanics::MechanicsSettings& settings) {
  LatticeProgress::Interrupter silent;
  return LatticeMechanics::FrameSolver::Solve(lattice, settings, silent);
}

} // namespace MechanicsFixtures
