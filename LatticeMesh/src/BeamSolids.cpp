/*
 * Flattens a lattice graph into segments with a radius at each end, and judges from them whether a
 * voxel size fits the index range and how much memory it takes. SegmentsOf builds the list and
 * rejects bad beams; CheckReach and Estimate then read that list, Estimate by summing BytesOf over
 * it. SmallestRadius reads the lattice itself instead. No state is kept between calls.
 */
#include "BeamSolids.h"

#include "LatticeNBModel.h"
#include "MemoryCosts.h"
#include "MeshError.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace LatticeMesh {

namespace {

constexpr double Pi = 3.14159265358979323846;

bool Finite(const double (&p)[3]) {
  return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

} // namespace

std::vector<BeamSolids::Segment> BeamSolids::SegmentsOf(const LatticeNBModel& lattice,
                                                        bool nodeSpheres) {
  std::vector<Segment> segments;
  segments.reserve(lattice.NumBeams() + (nodeSpheres ? lattice.NumNodes() : 0));
  LatticeNBModel::edge_iterator beam;
  LatticeNBModel::edge_iterator beamsEnd;
  for (boost::tie(beam, beamsEnd) = lattice.GetBeams(); beam != beamsEnd; ++beam) {
    const LatticeNBModel::Beam<double>& record = lattice[*beam];
    const auto& start = lattice[lattice.GetNodeFromId(record.StartId)];
    const auto& end = lattice[lattice.GetNodeFromId(record.EndId)];
    Segment segment{
        {start.X, start.Y, start.Z}, {end.X, end.Y, end.Z}, record.StartRadius, record.EndRadius};
    // Tested before the radius filter below: a NaN radius compares false with 0, so the beam could
    // otherwise vanish from the list without an error.
    if (!Finite(segment.A) || !Finite(segment.B) || !std::isfinite(segment.RadiusA) ||
        !std::isfinite(segment.RadiusB)) {
      std::ostringstream message;
      message << "beam " << record.Id << " has a position or radius that is not a finite number";
      throw MeshError(message.str());
    }
    // One positive end is enough to keep a beam. The other is clamped at 0, so radii 2 and -1
    // become a cone from 2 down to a point.
    if (segment.RadiusA > 0.0 || segment.RadiusB > 0.0) {
      segment.RadiusA = std::max(segment.RadiusA, 0.0);
      segment.RadiusB = std::max(segment.RadiusB, 0.0);
      segments.push_back(segment);
    }
  }
  if (nodeSpheres) {
    LatticeNBModel::vertex_iterator node;
    LatticeNBModel::vertex_iterator nodesEnd;
    for (boost::tie(node, nodesEnd) = lattice.GetNodes(); node != nodesEnd; ++node) {
      const auto& record = lattice[*node];
      // Unlike a beam, a node with a radius or position that is not finite is skipped without an
      // error.
      if (record.Radius > 0.0 && std::isfinite(record.Radius)) {
        Segment sphere{{record.X, record.Y, record.Z},
                       {record.X, record.Y, record.Z},
                       record.Radius,
                       record.Radius};
        if (Finite(sphere.A)) {
          segments.push_back(sphere);
        }
      }
    }
  }
  return segments;
}

void BeamSolids::CheckReach(const std::vector<Segment>& segments, double voxel) {
  // Indices of the field are whole multiples of the voxel size: one voxel can hold a coordinate
  // only up to the 32-bit index range.
  double extent = 0.0;
  for (const Segment& s : segments) {
    for (int c = 0; c < 3; ++c) {
      extent = std::max({extent, std::fabs(s.A[c]), std::fabs(s.B[c])});
    }
    extent = std::max(extent, std::max(s.RadiusA, s.RadiusB));
  }
  // Coordinate and radius are compared separately, yet their sum stays below 2e9 voxels, inside
  // the signed 32-bit limit of about 2.147e9.
  if (extent / voxel > 1.0e9) {
    throw MeshError("the lattice reaches too far from the origin for voxel size " +
                    std::to_string(voxel));
  }
}

double BeamSolids::SmallestRadius(const LatticeNBModel& lattice) {
  double smallest = 0.0;
  LatticeNBModel::edge_iterator beam;
  LatticeNBModel::edge_iterator beamsEnd;
  for (boost::tie(beam, beamsEnd) = lattice.GetBeams(); beam != beamsEnd; ++beam) {
    const LatticeNBModel::Beam<double>& record = lattice[*beam];
    for (const double radius : {record.StartRadius, record.EndRadius}) {
      // A smallest of 0 means that none has been found yet, which cannot clash with a real radius
      // because those are above 0.
      if (radius > 0.0 && std::isfinite(radius) && (smallest == 0.0 || radius < smallest)) {
        smallest = radius;
      }
    }
  }
  return smallest;
}

double BeamSolids::BytesOf(const Segment& s, double voxel, double halfWidth) {
  double length2 = 0.0;
  for (int c = 0; c < 3; ++c) {
    length2 += (s.B[c] - s.A[c]) * (s.B[c] - s.A[c]);
  }
  const double length = std::sqrt(length2);
  const double ra = s.RadiusA;
  const double rb = s.RadiusB;
  const double slant = std::sqrt(length2 + (ra - rb) * (ra - rb));
  // The solid taken on its own: an upper bound of its share of the union's surface.
  const double area = Pi * (ra + rb) * slant + 2.0 * Pi * (ra * ra + rb * rb);
  // A cone frustum plus half a ball at each end. For a node's sphere the length is 0 and both
  // radii are r, which leaves 4/3 Pi r^3 here and 4 Pi r^2 for the area.
  const double volume = Pi * length * (ra * ra + ra * rb + rb * rb) / 3.0 +
                        2.0 * Pi * (ra * ra * ra + rb * rb * rb) / 3.0;
  // The surface in voxel faces times the layers of the band: a halfWidth of 3 gives 6 layers.
  const double bandVoxels = area / (voxel * voxel) * 2.0 * halfWidth;
  // The whole volume, including the inner half of the band already counted above, so the sum leans
  // high.
  const double insideVoxels = volume / (voxel * voxel * voxel);
  return bandVoxels * LatticeMemory::BytesPerBandVoxel +
         insideVoxels * LatticeMemory::BytesPerInsideVoxel;
}

std::uint64_t BeamSolids::Estimate(const std::vector<Segment>& segments, double voxel,
                                   double halfWidth) {
  double bytes = 0.0;
  for (const Segment& s : segments) {
    bytes += BytesOf(s, voxel, halfWidth);
  }
  // The limit lies just under 2^64 (about 1.845e19), since converting a double beyond the
  // integer's range is undefined.
  return bytes >= 1.8e19 ? std::numeric_limits<std::uint64_t>::max()
                         : static_cast<std::uint64_t>(bytes);
}

} // namespace LatticeMesh
