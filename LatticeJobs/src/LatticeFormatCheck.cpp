/*
 * Refuses a lattice whose numbers an output format cannot hold. Each format is described by one
 * set of limits, and a single check walks all nodes first and then all beams against the set it is
 * given. It throws a JobError at the first value outside the limits, naming the node or beam and
 * the value. The lattice is only read, so a return without an exception is the sign that
 * everything fits.
 */
#include "LatticeFormatCheck.h"

#include "JobError.h"
#include "LatticeNBModel.h"
#include "NumberText.h"

#include <cmath>
#include <limits>

namespace {

constexpr double Infinite = std::numeric_limits<double>::infinity();

// A value as the tool prints it: nan and inf by name, otherwise its shortest exact form.
std::string ValueText(double value) {
  if (std::isnan(value)) {
    return "nan";
  }
  if (std::isinf(value)) {
    return value > 0 ? "inf" : "-inf";
  }
  return NumberText::Shortest(value);
}

} // namespace

// lib3mf takes coordinates up to a billion (NMR_MESH_MAXCOORDINATE) and writes six decimals.
const LatticeFormatCheck::Limits LatticeFormatCheck::ThreeMf{"3MF", 1e9, true, 1e9, 5e-7};
// With the largest double as bound, only nan and the infinities are refused; zero and negative
// radii pass.
const LatticeFormatCheck::Limits LatticeFormatCheck::Vtk{
    "VTK", std::numeric_limits<double>::max(), false, std::numeric_limits<double>::max(), 0.0};
// Positions and radii whose spans stay finite once projected and scaled.
const LatticeFormatCheck::Limits LatticeFormatCheck::Svg{"SVG", 1e300, false, 1e300, 0.0};

void LatticeFormatCheck::Check(const LatticeNBModel& lattice, const Limits& limits,
                               const std::string& output) {
  const std::string refusal = "cannot write " + output + " as " + limits.Format + ": ";
  LatticeNBModel::vertex_iterator node, nodesEnd;
  for (boost::tie(node, nodesEnd) = lattice.GetNodes(); node != nodesEnd; ++node) {
    const LatticeNBModel::Node<double>& record = lattice[*node];
    const double coordinates[3] = {record.X, record.Y, record.Z};
    for (int axis = 0; axis < 3; ++axis) {
      const double value = coordinates[axis];
      // Written as a negated <= because every comparison with nan is false: nan fails here, while
      // a plain > test would let it through.
      if (!(std::fabs(value) <= limits.LargestCoordinate)) {
        throw LatticeJobs::JobError(refusal + "node " + std::to_string(record.Id) + " has " +
                                    "xyz"[axis] + " = " + ValueText(value) +
                                    (std::isfinite(value)
                                         ? " (the format holds coordinates up to " +
                                               ValueText(limits.LargestCoordinate) + ")"
                                         : " (the format holds finite coordinates only)"));
      }
    }
  }
  LatticeNBModel::edge_iterator beam, beamsEnd;
  for (boost::tie(beam, beamsEnd) = lattice.GetBeams(); beam != beamsEnd; ++beam) {
    const LatticeNBModel::Beam<double>& record = lattice[*beam];
    const double radii[2] = {record.StartRadius, record.EndRadius};
    for (int end = 0; end < 2; ++end) {
      const double radius = radii[end];
      const std::string which = std::string(" has radius ") + ValueText(radius) + " at its " +
                                (end == 0 ? "start" : "end");
      std::string named = refusal;
      named += "beam " + std::to_string(record.Id);
      named += which;
      // Has to come before the other radius tests: nan would be reported as not above zero, or
      // pass unnoticed where a format does not ask for positive radii.
      if (std::isnan(radius) || std::fabs(radius) == Infinite) {
        throw LatticeJobs::JobError(named + " (the format holds finite radii only)");
      }
      // Zero ends here for a format that wants positive radii, so the smallest-radius test below
      // only meets radii above zero then.
      if (limits.PositiveRadii && !(radius > 0.0)) {
        throw LatticeJobs::JobError(named + " (the format holds radii above zero only)");
      }
      if (std::fabs(radius) > limits.LargestRadius) {
        throw LatticeJobs::JobError(named + " (the format holds radii up to " +
                                    ValueText(limits.LargestRadius) + ")");
      }
      // With 3MF's 5e-7, a radius of 4e-7 is refused since six decimals give 0.000000, while 6e-7
      // passes and gives 0.000001. A limit of 0 switches the test off, as no magnitude is below
      // it.
      if (std::fabs(radius) < limits.SmallestRadius) {
        throw LatticeJobs::JobError(named +
                                    ", which the format's six decimals would write as 0: scale the "
                                    "lattice up (coordinates and radii) before exporting it");
      }
    }
  }
}
