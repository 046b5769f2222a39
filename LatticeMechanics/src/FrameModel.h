// FrameModel: the lattice's nodes and beams in flat arrays, checked for what a frame needs
// (beams of positive length and radius, finite positions), with its parts and extent.
#ifndef LATTICEMECHANICS_FRAMEMODEL_H
#define LATTICEMECHANICS_FRAMEMODEL_H

#include <Eigen/Dense>

#include <array>
#include <cstdint>
#include <vector>

class LatticeNBModel;

namespace LatticeMechanics {

class FrameModel {
public:
  struct Beam {
    std::uint32_t Start = 0;
    std::uint32_t End = 0;
    double StartRadius = 0.0;
    double EndRadius = 0.0;
  };

  // Reads and checks the lattice. Throws MechanicsError for a lattice without beams, a beam of
  // zero length, a radius that is not positive, a position that is not finite.
  explicit FrameModel(const LatticeNBModel& lattice);

  std::size_t NumNodes() const { return Positions.size(); }
  std::size_t NumBeams() const { return Beams.size(); }
  const Eigen::Vector3d& Position(std::size_t node) const { return Positions[node]; }
  std::uint32_t NodeId(std::size_t node) const { return Ids[node]; }
  const Beam& BeamAt(std::size_t beam) const { return Beams[beam]; }
  const std::vector<Beam>& AllBeams() const { return Beams; }
  // The nodes' extent (radii left out).
  const Eigen::Vector3d& Min() const { return Lowest; }
  const Eigen::Vector3d& Max() const { return Highest; }
  // The part (connected component, a node without beams a part of its own) of each node, and
  // the number of parts.
  const std::vector<std::uint32_t>& Parts() const { return PartOf; }
  std::uint32_t NumParts() const { return PartCount; }
  // Total volume of the beams as truncated cones.
  double BeamVolume() const { return Volume; }
  // "node <id> at (x, y, z)".
  std::string Describe(std::size_t node) const;

private:
  std::vector<Eigen::Vector3d> Positions;
  std::vector<std::uint32_t> Ids;
  std::vector<Beam> Beams;
  Eigen::Vector3d Lowest;
  Eigen::Vector3d Highest;
  std::vector<std::uint32_t> PartOf;
  std::uint32_t PartCount = 0;
  double Volume = 0.0;
};

} // namespace LatticeMechanics

#endif
