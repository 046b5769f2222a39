/*
 * Works out, for each node of a frame, which of its six components are held at what value and
 * which forces act on it. Axial derives the holds from the frame's extent and the strain; Custom
 * takes holds and forces from the load sets by way of Select. Both compare lengths with a
 * tolerance from LengthTolerance, and both size HeldAt and LoadAt to the frame. CheckHeld then
 * reads HeldAt, so it is to be called on a finished plan with the frame it was built from.
 */
#include "LoadPlan.h"

#include "MechanicsError.h"

#include <Eigen/Eigenvalues>

#include <algorithm>
#include <cmath>
#include <string>

namespace LatticeMechanics {

namespace {

const char* const AxisNames[3] = {"x", "y", "z"};

} // namespace

// A frame of 3 x 4 x 12 has a diagonal of 13, so a fraction of 1e-6 gives 1.3e-5. A frame without
// extent uses the fraction itself.
double LoadPlan::LengthTolerance(const FrameModel& frame, double fraction) {
  const double diagonal = (frame.Max() - frame.Min()).norm();
  return fraction * (diagonal > 0.0 ? diagonal : 1.0);
}

std::vector<std::uint32_t> LoadPlan::Face(const FrameModel& frame, int axis, bool high,
                                          double tolerance) {
  std::vector<std::uint32_t> nodes;
  const double at = high ? frame.Max()[axis] : frame.Min()[axis];
  for (std::uint32_t node = 0; node < frame.NumNodes(); ++node) {
    if (std::fabs(frame.Position(node)[axis] - at) <= tolerance) {
      nodes.push_back(node);
    }
  }
  return nodes;
}

std::vector<std::uint32_t> LoadPlan::Select(const FrameModel& frame, const NodeSelection& where,
                                            double tolerance) {
  std::vector<std::uint32_t> nodes;
  for (std::uint32_t node = 0; node < frame.NumNodes(); ++node) {
    const Eigen::Vector3d& p = frame.Position(node);
    bool inside = true;
    if (where.Shape == NodeSelection::Kind::Plane) {
      inside = std::fabs(p[where.PlaneAxis] - where.PlaneAt) <= tolerance;
    } else {
      for (int axis = 0; axis < 3; ++axis) {
        const auto a = static_cast<std::size_t>(axis);
        // The box grows by the tolerance on each side: with 0.01, a box ending at 1 still takes a
        // node at 1.005.
        inside = inside && p[axis] >= where.BoxMin[a] - tolerance &&
                 p[axis] <= where.BoxMax[a] + tolerance;
      }
    }
    if (inside) {
      nodes.push_back(node);
    }
  }
  return nodes;
}

LoadPlan LoadPlan::Axial(const FrameModel& frame, const MechanicsSettings& settings) {
  LoadPlan plan;
  const int axis = settings.Axis;
  const double tolerance = LengthTolerance(frame, settings.Tolerance);
  const Eigen::Vector3d extent = frame.Max() - frame.Min();
  plan.LateralAxes = {(axis + 1) % 3, (axis + 2) % 3};
  // Sorted so that a < b: axis 1 gives {2, 0}, then {0, 2}.
  const int a = std::min(plan.LateralAxes[0], plan.LateralAxes[1]);
  const int b = std::max(plan.LateralAxes[0], plan.LateralAxes[1]);
  plan.LateralAxes = {a, b};
  // Written as a negation so that a NaN extent is refused as well.
  if (!(extent[axis] > tolerance)) {
    throw MechanicsError(std::string("the lattice's nodes have no extent along ") +
                         AxisNames[axis] + ": there is no node on a face apart from the other");
  }
  for (int lateral : plan.LateralAxes) {
    if (!(extent[lateral] > tolerance)) {
      throw MechanicsError(std::string("the lattice's nodes have no extent along ") +
                           AxisNames[lateral] + ": the area across " + AxisNames[axis] +
                           " is zero and E* is not defined");
    }
  }
  plan.Length = extent[axis];
  plan.Area = extent[a] * extent[b];
  plan.Displacement = settings.Strain * plan.Length;
  plan.LowFace = Face(frame, axis, false, tolerance);
  plan.HighFace = Face(frame, axis, true, tolerance);
  for (std::size_t side = 0; side < 2; ++side) {
    plan.SideLow[side] = Face(frame, plan.LateralAxes[side], false, tolerance);
    plan.SideHigh[side] = Face(frame, plan.LateralAxes[side], true, tolerance);
  }
  // Every component starts free and every load at zero; the axial case is driven by displacement,
  // so LoadAt stays zero.
  plan.HeldAt.assign(frame.NumNodes(), Components{});
  plan.LoadAt.assign(frame.NumNodes(), std::array<double, 6>{});
  const auto axisIndex = static_cast<std::size_t>(axis);
  for (std::uint32_t node : plan.LowFace) {
    plan.HeldAt[node][axisIndex] = 0.0;
  }
  for (std::uint32_t node : plan.HighFace) {
    plan.HeldAt[node][axisIndex] = plan.Displacement;
  }
  // One node holds both lateral translations; a second, level with it across one lateral axis
  // and as far as possible along the other, holds the translation that a turn about the axis
  // would give it. Neither hold resists the lattice's lateral contraction.
  std::uint32_t anchor = plan.LowFace.front();
  for (std::uint32_t node : plan.LowFace) {
    const Eigen::Vector3d& p = frame.Position(node);
    const Eigen::Vector3d& q = frame.Position(anchor);
    // Picks the lowest a, and among nodes level with that the lowest b: of (0, 5), (3, 0) and (0,
    // 2) it ends at (0, 2).
    if (p[a] < q[a] - tolerance || (std::fabs(p[a] - q[a]) <= tolerance && p[b] < q[b])) {
      anchor = node;
    }
  }
  plan.HeldAt[anchor][static_cast<std::size_t>(a)] = 0.0;
  plan.HeldAt[anchor][static_cast<std::size_t>(b)] = 0.0;
  const Eigen::Vector3d& at = frame.Position(anchor);
  bool turnHeld = false;
  // The first pass looks along a and holds b; the second swaps them and runs only if the first
  // found no node. For axis z with the anchor at (0, 0), a node at (10, 0) gets its y held.
  for (int pass = 0; pass < 2 && !turnHeld; ++pass) {
    const int along = pass == 0 ? a : b;
    const int across = pass == 0 ? b : a;
    std::optional<std::uint32_t> farthest;
    // Starting at the tolerance rules out the anchor and nodes in line with it along the axis,
    // which have no lever arm against a turn.
    double distance = tolerance;
    for (const std::vector<std::uint32_t>* face : {&plan.LowFace, &plan.HighFace}) {
      for (std::uint32_t node : *face) {
        const Eigen::Vector3d& p = frame.Position(node);
        if (std::fabs(p[across] - at[across]) <= tolerance &&
            std::fabs(p[along] - at[along]) > distance) {
          distance = std::fabs(p[along] - at[along]);
          farthest = node;
        }
      }
    }
    if (farthest) {
      plan.HeldAt[*farthest][static_cast<std::size_t>(across)] = 0.0;
      turnHeld = true;
    }
  }
  if (!turnHeld) {
    // No node level with the anchor: the anchor's own turn about the axis is held instead.
    plan.HeldAt[anchor][3 + axisIndex] = 0.0;
  }
  return plan;
}

LoadPlan LoadPlan::Custom(const FrameModel& frame, const MechanicsSettings& settings) {
  LoadPlan plan;
  const double tolerance = LengthTolerance(frame, settings.Tolerance);
  plan.HeldAt.assign(frame.NumNodes(), Components{});
  plan.LoadAt.assign(frame.NumNodes(), std::array<double, 6>{});
  if (settings.Loads.Sets.empty()) {
    throw MechanicsError("the load file names no node set");
  }
  for (const NodeSetLoad& set : settings.Loads.Sets) {
    const std::vector<std::uint32_t> nodes = Select(frame, set.Where, tolerance);
    if (nodes.empty()) {
      throw MechanicsError("load set " + set.Name + " selects no node of the lattice");
    }
    // The set's force is a total, split evenly: 100 over 4 nodes puts 25 on each.
    const double share = 1.0 / static_cast<double>(nodes.size());
    for (std::uint32_t node : nodes) {
      for (std::size_t k = 0; k < 6; ++k) {
        if (set.Held[k]) {
          // A later set overwrites an earlier hold on the same component, while forces from
          // several sets add up.
          plan.HeldAt[node][k] = set.Held[k];
        }
        plan.LoadAt[node][k] += set.Force[k] * share;
      }
    }
  }
  return plan;
}

// Sums the outer products of the hold rows into a 6 x 6 matrix per part; a motion that no hold
// resists gives it a zero eigenvalue.
void LoadPlan::CheckHeld(const FrameModel& frame) const {
  // Per part, the rigid motions (t, w) the holds allow: u = t + w x (p - c) at a translation,
  // w at a rotation. A part is held when the holds' rows reach rank 6.
  const std::uint32_t parts = frame.NumParts();
  std::vector<Eigen::Matrix<double, 6, 6>> normal(parts, Eigen::Matrix<double, 6, 6>::Zero());
  std::vector<std::uint64_t> nodesOf(parts, 0);
  const Eigen::Vector3d centre = 0.5 * (frame.Min() + frame.Max());
  // Scaling by the diagonal makes the rotation terms comparable with the translation terms
  // whatever the length unit; the floor prevents division by zero.
  const double scale = std::max((frame.Max() - frame.Min()).norm(), 1e-300);
  for (std::uint32_t node = 0; node < frame.NumNodes(); ++node) {
    const std::uint32_t part = frame.Parts()[node];
    ++nodesOf[part];
    const Eigen::Vector3d d = (frame.Position(node) - centre) / scale;
    for (int k = 0; k < 6; ++k) {
      if (!HeldAt[node][static_cast<std::size_t>(k)]) {
        continue;
      }
      // For k = 0 and d = (0, 0.5, 0) the row becomes (1, 0, 0, 0, 0, -0.5): a positive turn about
      // z moves that node along -x.
      Eigen::Matrix<double, 6, 1> row = Eigen::Matrix<double, 6, 1>::Zero();
      if (k < 3) {
        row[k] = 1.0;
        const Eigen::Vector3d unit = Eigen::Vector3d::Unit(k);
        // (w x d)_k = w . (d x e_k)
        row.tail<3>() = d.cross(unit);
      } else {
        row[k] = 1.0;
      }
      normal[part] += row * row.transpose();
    }
  }
  std::uint64_t freeParts = 0;
  std::uint64_t freeNodes = 0;
  std::uint64_t largest = 0;
  for (std::uint32_t part = 0; part < parts; ++part) {
    // Taken over all parts, held or free: sizes 5000, 12 and 3 put 5000 in the message as
    // --min-part.
    largest = std::max(largest, nodesOf[part]);
    const Eigen::SelfAdjointEigenSolver<Eigen::Matrix<double, 6, 6>> eigen(normal[part],
                                                                           Eigen::EigenvaluesOnly);
    const double trace = normal[part].trace();
    // Eigenvalues come in increasing order, so [0] is the smallest. Comparing it with the trace,
    // their sum, makes the test relative; a zero trace means a part with no hold at all.
    if (!(trace > 0.0) || eigen.eigenvalues()[0] <= 1e-12 * trace) {
      ++freeParts;
      freeNodes += nodesOf[part];
    }
  }
  if (freeParts > 0) {
    throw MechanicsError(
        std::to_string(freeParts) + " of the lattice's " + std::to_string(parts) +
        " connected parts (" + std::to_string(freeNodes) +
        " nodes) are not held against rigid motion by the supports, so the system is "
        "singular: remove the small parts with `lattice clean --min-part " +
        std::to_string(largest) +
        "`, keep the largest part (`lattice fill --largest-part`), or "
        "hold every part");
  }
}

} // namespace LatticeMechanics
