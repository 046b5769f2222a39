/*
 * Ties the nodes on opposite faces of a lattice's box into sets, so that a periodic field can
 * treat each set as one node. A hashed grid of positions finds the node one box edge away from
 * each face node, and a union-find array joins the pairs over the three axes. A copy of that
 * array, joined along the beams as well, then shows whether the tied lattice hangs together. Only
 * after both tests pass is the root of each node's set stored, so a constructed object always
 * describes a connected periodic lattice.
 */
#include "PeriodicTies.h"

#include "LoadPlan.h"
#include "MechanicsError.h"

#include <cmath>
#include <numeric>
#include <string>
#include <unordered_map>

namespace LatticeMechanics {

namespace {

const char* const AxisLetters[3] = {"x", "y", "z"};

// Halves the path as it climbs, which keeps later lookups short. With the chain 3 to 2 to 1 to 0,
// a call for 3 points node 3 at 1 and returns 0.
std::uint32_t FindRoot(std::vector<std::uint32_t>& parent, std::uint32_t node) {
  while (parent[node] != node) {
    parent[node] = parent[parent[node]];
    node = parent[node];
  }
  return node;
}

// The lower root always wins, so a set's root is its lowest index, which is what Representative
// promises. Joining sets with roots 2 and 5 makes 2 the parent of 5.
void Join(std::vector<std::uint32_t>& parent, std::uint32_t a, std::uint32_t b) {
  a = FindRoot(parent, a);
  b = FindRoot(parent, b);
  if (a != b) {
    parent[std::max(a, b)] = std::min(a, b);
  }
}

// Positions hashed on a grid of the tolerance's size; a query looks in the 27 cells around.
class PositionIndex {
public:
  PositionIndex(const FrameModel& frame, double tolerance)
      : Frame(frame), Cell(tolerance), Tolerance(tolerance) {
    Cells.reserve(frame.NumNodes());
    for (std::uint32_t node = 0; node < frame.NumNodes(); ++node) {
      Cells.emplace(Key(frame.Position(node)), node);
    }
  }

  // A node within tolerance of p, or UINT32_MAX.
  std::uint32_t Find(const Eigen::Vector3d& p) const {
    const std::array<std::int64_t, 3> centre = Grid(p);
    // A cell is as wide as the tolerance, so a node within tolerance of p lies at most one cell
    // away along each axis.
    for (std::int64_t dx = -1; dx <= 1; ++dx) {
      for (std::int64_t dy = -1; dy <= 1; ++dy) {
        for (std::int64_t dz = -1; dz <= 1; ++dz) {
          const auto range =
              Cells.equal_range(Hash({centre[0] + dx, centre[1] + dy, centre[2] + dz}));
          for (auto it = range.first; it != range.second; ++it) {
            // The distance decides, since the cells searched reach beyond the tolerance and
            // different cells may share a hash.
            if ((Frame.Position(it->second) - p).norm() <= Tolerance) {
              return it->second;
            }
          }
        }
      }
    }
    return UINT32_MAX;
  }

private:
  std::array<std::int64_t, 3> Grid(const Eigen::Vector3d& p) const {
    // A shifted point may fall just below the frame's minimum. Floor puts an offset of -0.05 with
    // cells of 0.1 in cell -1, where a plain cast would give 0.
    const Eigen::Vector3d q = (p - Frame.Min()) / Cell;
    return {static_cast<std::int64_t>(std::floor(q.x())),
            static_cast<std::int64_t>(std::floor(q.y())),
            static_cast<std::int64_t>(std::floor(q.z()))};
  }
  static std::uint64_t Hash(const std::array<std::int64_t, 3>& g) {
    return static_cast<std::uint64_t>(g[0]) * 0x9E3779B97F4A7C15ULL ^
           static_cast<std::uint64_t>(g[1]) * 0xC2B2AE3D27D4EB4FULL ^
           static_cast<std::uint64_t>(g[2]) * 0x165667B19E3779F9ULL;
  }
  std::uint64_t Key(const Eigen::Vector3d& p) const { return Hash(Grid(p)); }

  const FrameModel& Frame;
  double Cell;
  double Tolerance;
  std::unordered_multimap<std::uint64_t, std::uint32_t> Cells;
};

} // namespace

PeriodicTies::PeriodicTies(const FrameModel& frame, double tolerance) {
  const std::size_t nodes = frame.NumNodes();
  std::vector<std::uint32_t> parent(nodes);
  std::iota(parent.begin(), parent.end(), 0U);
  const PositionIndex index(frame, tolerance);
  const Eigen::Vector3d extent = frame.Max() - frame.Min();
  for (int axis = 0; axis < 3; ++axis) {
    // Written as a negation so that a NaN extent is refused too.
    if (!(extent[axis] > tolerance)) {
      throw MechanicsError(std::string("the lattice's nodes have no extent along ") +
                           AxisLetters[axis] + ": it cannot be periodic there");
    }
    // Both faces are searched, since an extra node on the high face would go unnoticed if only the
    // low face looked for partners.
    for (bool high : {false, true}) {
      const Eigen::Vector3d shift =
          (high ? -extent[axis] : extent[axis]) * Eigen::Vector3d::Unit(axis);
      for (std::uint32_t node : LoadPlan::Face(frame, axis, high, tolerance)) {
        const std::uint32_t partner = index.Find(frame.Position(node) + shift);
        if (partner == UINT32_MAX) {
          throw MechanicsError(std::string("the lattice is not periodic along ") +
                               AxisLetters[axis] + ": " + frame.Describe(node) +
                               " has no node opposite it on the other face");
        }
        Join(parent, node, partner);
      }
    }
  }
  // Parts of the tied lattice: beams join too.
  std::vector<std::uint32_t> parts(parent);
  // The beams join a copy, because joins along beams in parent itself would merge nodes that are
  // not periodic images of each other.
  for (const FrameModel::Beam& beam : frame.AllBeams()) {
    Join(parts, beam.Start, beam.End);
  }
  std::uint64_t partCount = 0;
  std::uint64_t outside = 0;
  const std::uint32_t first = FindRoot(parts, 0);
  for (std::uint32_t node = 0; node < nodes; ++node) {
    const std::uint32_t root = FindRoot(parts, node);
    // Each part has exactly one node that is its own root, so counting roots counts parts.
    partCount += root == node ? 1 : 0;
    outside += root == first ? 0 : 1;
  }
  if (partCount > 1) {
    throw MechanicsError("the periodic lattice falls into " + std::to_string(partCount) +
                         " parts (" + std::to_string(outside) +
                         " nodes outside the first), so the system is singular: remove loose "
                         "parts with `lattice clean --min-part` or keep the largest part "
                         "(`lattice fill --largest-part`)");
  }
  Rep.resize(nodes);
  for (std::uint32_t node = 0; node < nodes; ++node) {
    Rep[node] = FindRoot(parent, node);
  }
}

} // namespace LatticeMechanics
