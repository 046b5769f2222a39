/*
 * Turns a lattice graph into flat arrays of node positions, ids and beams, and refuses one that
 * cannot be solved as a frame. The constructor does the work in one pass over the nodes and then
 * one over the beams; Describe only reads what it stored. While the beams are read, a union-find
 * forest joins their end nodes, and its roots are numbered afterwards to give each node its part.
 */
#include "FrameModel.h"

#include "LatticeNBModel.h"
#include "MathConstants.h"
#include "MechanicsError.h"

#include <cmath>
#include <numeric>
#include <sstream>
#include <string>

namespace LatticeMechanics {

namespace {

// Halves the path as it climbs: each visited node is pointed at its grandparent, so later searches
// along the same chain are shorter. A root is its own parent.
std::uint32_t FindRoot(std::vector<std::uint32_t>& parent, std::uint32_t node) {
  while (parent[node] != node) {
    parent[node] = parent[parent[node]];
    node = parent[node];
  }
  return node;
}

} // namespace

FrameModel::FrameModel(const LatticeNBModel& lattice) {
  const std::size_t nodes = lattice.NumNodes();
  Positions.reserve(nodes);
  Ids.reserve(nodes);
  Lowest = Eigen::Vector3d::Constant(HUGE_VAL);
  Highest = Eigen::Vector3d::Constant(-HUGE_VAL);
  auto [vertex, vertexEnd] = lattice.GetNodes();
  for (; vertex != vertexEnd; ++vertex) {
    const LatticeNBModel::Node<double>& node = lattice[*vertex];
    const Eigen::Vector3d position(node.X, node.Y, node.Z);
    if (!position.allFinite()) {
      throw MechanicsError("node " + std::to_string(node.Id) +
                           " has a position that is not finite");
    }
    Positions.push_back(position);
    Ids.push_back(node.Id);
    Lowest = Lowest.cwiseMin(position);
    Highest = Highest.cwiseMax(position);
  }
  if (lattice.NumBeams() == 0) {
    throw MechanicsError("the lattice has no beams: there is no frame to solve");
  }
  Beams.reserve(lattice.NumBeams());
  std::vector<std::uint32_t> parent(nodes);
  std::iota(parent.begin(), parent.end(), 0U);
  auto [edge, edgeEnd] = lattice.GetBeams();
  for (; edge != edgeEnd; ++edge) {
    const LatticeNBModel::Beam<double>& record = lattice[*edge];
    const auto [source, target] = lattice.GetNodes(*edge);
    Beam beam;
    // The graph's vertex number serves as an index into Positions and Ids, so it must match the
    // order in which the nodes were visited above.
    beam.Start = static_cast<std::uint32_t>(source);
    beam.End = static_cast<std::uint32_t>(target);
    // The record's radii follow its own start and end ids.
    const bool flipped = Ids[source] != record.StartId && Ids[target] == record.StartId;
    beam.StartRadius = flipped ? record.EndRadius : record.StartRadius;
    beam.EndRadius = flipped ? record.StartRadius : record.EndRadius;
    const double length = (Positions[target] - Positions[source]).norm();
    if (!(length > 0.0)) {
      throw MechanicsError("beam " + std::to_string(record.Id) + " between nodes " +
                           std::to_string(record.StartId) + " and " + std::to_string(record.EndId) +
                           " has zero length: remove it with `lattice clean`");
    }
    // The negated comparisons also refuse a radius that is not a number.
    if (!(beam.StartRadius > 0.0) || !(beam.EndRadius > 0.0) || !std::isfinite(beam.StartRadius) ||
        !std::isfinite(beam.EndRadius)) {
      throw MechanicsError("beam " + std::to_string(record.Id) +
                           " has a radius that is not a positive finite number");
    }
    const double r0 = beam.StartRadius;
    const double r1 = beam.EndRadius;
    // Radii 1 and 2 over length 3 give 3 Pi (1 + 2 + 4) / 3 = 7 Pi.
    Volume += Pi * length * (r0 * r0 + r0 * r1 + r1 * r1) / 3.0;
    Beams.push_back(beam);
    parent[FindRoot(parent, beam.Start)] = FindRoot(parent, beam.End);
  }
  PartOf.assign(nodes, 0);
  std::vector<std::uint32_t> partOfRoot(nodes, UINT32_MAX);
  // Parts are numbered by their first node: with four nodes and one beam between 1 and 3, PartOf
  // becomes 0, 1, 2, 1.
  for (std::uint32_t node = 0; node < nodes; ++node) {
    const std::uint32_t root = FindRoot(parent, node);
    if (partOfRoot[root] == UINT32_MAX) {
      partOfRoot[root] = PartCount++;
    }
    PartOf[node] = partOfRoot[root];
  }
}

std::string FrameModel::Describe(std::size_t node) const {
  std::ostringstream text;
  text.precision(9);
  const Eigen::Vector3d& p = Positions[node];
  text << "node " << Ids[node] << " at (" << p.x() << ", " << p.y() << ", " << p.z() << ")";
  return text.str();
}

} // namespace LatticeMechanics
