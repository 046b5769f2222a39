// The solids a lattice is meshed from: every beam as the segment between its nodes with its end
// radii, and every node with a radius as a sphere, with the size checks and memory estimates made
// before any voxel is allocated.
#ifndef LATTICEMESH_BEAMSOLIDS_H
#define LATTICEMESH_BEAMSOLIDS_H

#include <cstdint>
#include <vector>

class LatticeNBModel;

namespace LatticeMesh {

namespace BeamSolids {

// A beam (or a node's sphere, both ends at one point) with its end radii.
struct Segment {
  double A[3];
  double B[3];
  double RadiusA;
  double RadiusB;
};

// Every beam of lattice with a positive radius, and every node with a radius as a sphere when
// nodeSpheres is set. Throws MeshError for a beam whose position or radius is not finite.
std::vector<Segment> SegmentsOf(const LatticeNBModel& lattice, bool nodeSpheres);

// Throws MeshError unless every segment lies within the 32-bit voxel indices at voxel.
void CheckReach(const std::vector<Segment>& segments, double voxel);

// The smallest positive, finite radius at either end of any beam, or 0 where there is none.
double SmallestRadius(const LatticeNBModel& lattice);

// The bytes the band (halfWidth voxels to either side) and the inside of segment take at voxel,
// from its surface area and volume taken on their own.
double BytesOf(const Segment& segment, double voxel, double halfWidth);

// The sum of BytesOf over segments, saturating at UINT64_MAX.
std::uint64_t Estimate(const std::vector<Segment>& segments, double voxel, double halfWidth);

} // namespace BeamSolids

} // namespace LatticeMesh

#endif
