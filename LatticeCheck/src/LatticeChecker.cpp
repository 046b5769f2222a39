/*
 * Checks the lattice as a graph and then, when asked, as a skinned part. CheckGraph projects the
 * nodes on the build direction, flags each beam while gathering what its end nodes need, judges
 * the nodes from that, and last finds the connected parts that float. Flags are set first and the
 * beam and node counts are taken from them at the end, while floating parts are counted as parts.
 * CheckLattice passes the same unit direction on to CheckSkin.
 */
#include "LatticeChecker.h"

#include "CheckError.h"

#include "Interrupter.h"
#include "LatticeNBModel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace LatticeCheck {

namespace {

constexpr double Pi = 3.14159265358979323846;
// Heights closer than this (mm) are level: a beam between them leads neither up nor down.
constexpr double LevelTolerance = 1e-9;
// How many nodes or beams pass between two calls to the interrupter.
constexpr std::uint64_t ProgressStride = 1U << 16;

// Calls end() on the interrupter however the check leaves.
class ProgressScope {
public:
  explicit ProgressScope(LatticeProgress::Interrupter& progress) : Progress(progress) {
    // If start throws, the scope was never constructed and its destructor does not run.
    Progress.start("checking");
  }
  ~ProgressScope() { Progress.end(); }
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;

private:
  LatticeProgress::Interrupter& Progress;
};

// The option wins over the profile, and the result is scaled to length 1: (0, 3, 4) becomes (0,
// 0.6, 0.8). Unit length keeps heights in millimetres, as the plate tolerance and the angle
// computation need.
std::array<double, 3> UnitDirection(const PrinterProfile& profile, const CheckOptions& options) {
  std::array<double, 3> direction =
      options.BuildDirection ? *options.BuildDirection : profile.BuildDirection;
  const double length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] +
                                  direction[2] * direction[2]);
  // Testing the length covers all components at once, since a NaN or infinite one makes it
  // non-finite.
  if (!std::isfinite(length) || !(length > 0.0)) {
    throw CheckError("the build direction must be a finite vector other than 0");
  }
  for (double& component : direction) {
    component /= length;
  }
  return direction;
}

// The parts of the lattice: the part of each node and the nodes in each part.
struct Parts {
  std::unique_ptr<int[]> OfNode;
  std::unique_ptr<int[]> Sizes;
  int Count = 0;
};

Parts PartsOf(const LatticeNBModel& lattice) {
  int* ofNode = nullptr;
  int* sizes = nullptr;
  Parts parts;
  parts.Count = lattice.GetNbConnectedComponents(ofNode, sizes);
  // The unique_ptrs take over both arrays, which are then freed with delete[].
  parts.OfNode.reset(ofNode);
  parts.Sizes.reset(sizes);
  return parts;
}

} // namespace

std::uint64_t CheckBytes(std::uint64_t nodes, std::uint64_t beams) {
  // Per node: height, thinnest end, flags, a lower neighbour, on the plate, part, part size,
  // part on the plate. Per beam: flags, angle, as-built diameter.
  return nodes * (8 + 8 + 1 + 1 + 1 + 4 + 4 + 1) + beams * (1 + 4 + 4);
}

namespace {

// The rules of the beams, nodes and parts, as one stage of progress.
CheckResult CheckGraph(const LatticeNBModel& lattice, const PrinterProfile& profile,
                       const CheckOptions& options, LatticeProgress::Interrupter& progress) {
  // NaN needs the isfinite test, as it would pass the comparison with 0. This runs before the
  // scope exists, so a refusal here never starts the progress stage.
  if (!std::isfinite(options.PlateTolerance) || options.PlateTolerance < 0.0) {
    throw CheckError("the plate tolerance must be a finite length of at least 0");
  }
  const ProgressScope scope(progress);
  CheckResult result;
  result.BuildDirection = UnitDirection(profile, options);
  const std::array<double, 3>& up = result.BuildDirection;
  const std::uint64_t nodes = lattice.NumNodes();
  const std::uint64_t beams = lattice.NumBeams();
  // The node and beam rule loops share one running count; the work on parts is not included.
  const std::uint64_t steps = 2 * nodes + beams;
  std::uint64_t done = 0;

  // Heights along the build direction; the plate lies at the lowest.
  std::vector<double> height(nodes);
  double lowest = std::numeric_limits<double>::infinity();
  for (std::uint64_t v = 0; v < nodes; ++v) {
    const LatticeNBModel::Node<double>& node = lattice[v];
    // Comparisons with NaN are false, so a bad coordinate or radius let through here could slip
    // past the rules unflagged.
    if (!std::isfinite(node.X) || !std::isfinite(node.Y) || !std::isfinite(node.Z) ||
        !std::isfinite(node.Radius)) {
      throw CheckError("node " + std::to_string(node.Id) +
                       ": its position or radius is not a finite number");
    }
    height[v] = node.X * up[0] + node.Y * up[1] + node.Z * up[2];
    lowest = std::min(lowest, height[v]);
    if (++done % ProgressStride == 0) {
      progress.checkSteps(done, steps);
    }
  }

  // Beam rules, and what the node rules need from the beams.
  result.BeamFlags.assign(beams, 0);
  result.BeamAngles.assign(beams, 0.0F);
  result.AsBuiltDiameters.assign(beams, 0.0F);
  // Infinity marks a node that no beam has reached, which the Blob rule tests for below.
  std::vector<double> thinnestEnd(nodes, std::numeric_limits<double>::infinity());
  std::vector<std::uint8_t> leadsDown(nodes, 0);
  std::uint64_t index = 0;
  for (auto [e, eEnd] = lattice.GetBeams(); e != eEnd; ++e, ++index) {
    const LatticeNBModel::Beam<double>& beam = lattice[*e];
    const auto ends = lattice.GetNodes(*e);
    if (!std::isfinite(beam.StartRadius) || !std::isfinite(beam.EndRadius)) {
      throw CheckError("beam " + std::to_string(beam.Id) + ": its radius is not a finite number");
    }
    const LatticeNBModel::Node<double>& start = lattice[ends.first];
    const LatticeNBModel::Node<double>& end = lattice[ends.second];
    const double dx = end.X - start.X;
    const double dy = end.Y - start.Y;
    const double dz = end.Z - start.Z;
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    const double rise = height[ends.second] - height[ends.first];
    // The sine of the angle to the plate is rise over length: from (0, 0, 0) to (3, 0, 4) along z
    // it is 4 / 5, about 53.1 degrees. A beam of length 0 counts as vertical, and the cap at 1
    // keeps rounding from making asin return NaN.
    const double sine = length > 0.0 ? std::min(1.0, std::fabs(rise) / length) : 1.0;
    const double angle = std::asin(sine) * 180.0 / Pi;
    const double diameter = 2.0 * std::min(beam.StartRadius, beam.EndRadius);
    std::uint8_t flags = 0;
    // The designed diameter is judged; the compensated one is only reported.
    if (diameter < profile.MinStrutDiameter) {
      flags |= FlagOf(CheckRule::ThinStrut);
    }
    // Both limits are strict, so a strut exactly at the angle or exactly at the span is accepted,
    // and a flat but short one is a permitted bridge.
    if (length > profile.MaxUnsupportedSpan && angle < profile.MinStrutAngleDegrees) {
      flags |= FlagOf(CheckRule::Overhang);
    }
    if (length < profile.MinBeamLength) {
      flags |= FlagOf(CheckRule::ShortBeam);
    }
    result.BeamFlags[index] = flags;
    result.BeamAngles[index] = static_cast<float>(angle);
    result.AsBuiltDiameters[index] = static_cast<float>(AsBuiltDiameter(profile, diameter, angle));
    // Each node gets the radius of the beam end that meets it, not the beam's thinner end.
    thinnestEnd[ends.first] = std::min(thinnestEnd[ends.first], beam.StartRadius);
    thinnestEnd[ends.second] = std::min(thinnestEnd[ends.second], beam.EndRadius);
    // A positive rise puts the end node higher, so the beam leads down from it; a negative one
    // favours the start node. A level beam supports neither.
    if (rise > LevelTolerance) {
      leadsDown[ends.second] = 1;
    } else if (rise < -LevelTolerance) {
      leadsDown[ends.first] = 1;
    }
    if (++done % ProgressStride == 0) {
      progress.checkSteps(done, steps);
    }
  }

  // Node rules.
  result.NodeFlags.assign(nodes, 0);
  std::vector<std::uint8_t> onPlate(nodes, 0);
  for (std::uint64_t v = 0; v < nodes; ++v) {
    onPlate[v] = height[v] - lowest <= options.PlateTolerance ? 1 : 0;
    std::uint8_t flags = 0;
    if (onPlate[v] == 0 && leadsDown[v] == 0) {
      flags |= FlagOf(CheckRule::Unsupported);
    }
    // Radii are compared, which gives the same ratio as diameters: with a ratio of 1.5 and a
    // thinnest end of 0.4, a node radius over 0.6 is flagged. Nodes without beams have nothing to
    // compare with.
    if (std::isfinite(thinnestEnd[v]) &&
        lattice[v].Radius > profile.MaxNodeRatio * thinnestEnd[v]) {
      flags |= FlagOf(CheckRule::Blob);
    }
    result.NodeFlags[v] = flags;
    if (++done % ProgressStride == 0) {
      progress.checkSteps(done, steps);
    }
  }
  // Assigning empty vectors gives the memory back before the part search allocates its arrays;
  // clear() would keep the capacity.
  height = std::vector<double>();
  thinnestEnd = std::vector<double>();
  leadsDown = std::vector<std::uint8_t>();

  // Floating parts: neither the largest part nor standing on the plate.
  const Parts parts = PartsOf(lattice);
  result.Parts = static_cast<std::uint64_t>(parts.Count);
  int largest = 0;
  for (int part = 1; part < parts.Count; ++part) {
    // Size is counted in nodes, and the strict comparison lets the first of equal parts win: sizes
    // 4, 7, 7 pick part 1.
    if (parts.Sizes[static_cast<std::size_t>(part)] >
        parts.Sizes[static_cast<std::size_t>(largest)]) {
      largest = part;
    }
  }
  std::vector<std::uint8_t> grounded(static_cast<std::size_t>(parts.Count), 0);
  if (parts.Count > 0) {
    // The largest part never floats, whether or not it touches the plate. The guard covers a
    // lattice without nodes, where grounded is empty.
    grounded[static_cast<std::size_t>(largest)] = 1;
  }
  for (std::uint64_t v = 0; v < nodes; ++v) {
    // One node on the plate is enough to ground its whole part.
    if (onPlate[v] != 0) {
      grounded[static_cast<std::size_t>(parts.OfNode[v])] = 1;
    }
  }
  for (const std::uint8_t isGrounded : grounded) {
    result.Counts[static_cast<std::size_t>(CheckRule::Floating)] += isGrounded == 0 ? 1 : 0;
  }
  if (result.Counts[static_cast<std::size_t>(CheckRule::Floating)] > 0) {
    for (std::uint64_t v = 0; v < nodes; ++v) {
      if (grounded[static_cast<std::size_t>(parts.OfNode[v])] == 0) {
        result.NodeFlags[v] |= FlagOf(CheckRule::Floating);
      }
    }
    index = 0;
    for (auto [e, eEnd] = lattice.GetBeams(); e != eEnd; ++e, ++index) {
      // A beam joins its two ends into one part, so looking up the first is enough.
      if (grounded[static_cast<std::size_t>(parts.OfNode[lattice.GetNodes(*e).first])] == 0) {
        result.BeamFlags[index] |= FlagOf(CheckRule::Floating);
      }
    }
  }

  // An item adds to each rule it breaks: beam flags 3 raise both ThinStrut and Overhang. Floating
  // is left out because its count is already in parts.
  for (const std::uint8_t flags : result.BeamFlags) {
    for (const CheckRule rule : {CheckRule::ThinStrut, CheckRule::Overhang, CheckRule::ShortBeam}) {
      result.Counts[static_cast<std::size_t>(rule)] += (flags & FlagOf(rule)) != 0 ? 1 : 0;
    }
  }
  for (const std::uint8_t flags : result.NodeFlags) {
    for (const CheckRule rule : {CheckRule::Unsupported, CheckRule::Blob}) {
      result.Counts[static_cast<std::size_t>(rule)] += (flags & FlagOf(rule)) != 0 ? 1 : 0;
    }
  }
  // The stride rarely lands on the last step, so completion is reported explicitly.
  progress.checkSteps(steps, steps);
  return result;
}

} // namespace

CheckResult CheckLattice(const LatticeNBModel& lattice, const PrinterProfile& profile,
                         const CheckOptions& options, LatticeProgress::Interrupter& progress) {
  // CheckGraph's progress scope has closed by the time it returns, so the skin check begins after
  // that stage has ended. If the graph check throws, meshing is never started.
  CheckResult result = CheckGraph(lattice, profile, options, progress);
  if (options.Skin) {
    result.Skin = CheckSkin(lattice, profile, result.BuildDirection, *options.Skin, progress);
  }
  return result;
}

} // namespace LatticeCheck
