/*
 * Turns a lattice into a narrow-band level set by way of triangle meshes. For each beam, Build has
 * Capsule write a closed capsule into two buffers, lets OpenVDB convert that mesh into a grid of
 * its own and merges the grid into the result. The buffers are reused from beam to beam, and
 * Capsule clears them first. The grids share one transform, which the union needs because it
 * combines voxels by their index.
 */
#include "TubeUnionBaseline.h"

#include <openvdb/tools/Composite.h>
#include <openvdb/tools/MeshToVolume.h>

#include <cmath>
#include <vector>

namespace {

constexpr double Pi = 3.14159265358979323846;
// With 32 sides and 8 rings for each half sphere, a capsule has 2 * 8 * 32 + 2 = 514 points and
// 1024 triangles.
constexpr int Around = 32;
constexpr int Rings = 8;

// A closed capsule from a to b of radius r: a ring per latitude of each half sphere.
void Capsule(const openvdb::Vec3d& a, const openvdb::Vec3d& b, double r,
             std::vector<openvdb::Vec3s>& points, std::vector<openvdb::Vec3I>& triangles) {
  // For a beam of no length unitSafe returns (1, 0, 0) and not a division by zero, so the capsule
  // becomes a sphere.
  const openvdb::Vec3d axis = (b - a).unitSafe();
  openvdb::Vec3d side =
      std::fabs(axis.x()) < 0.9 ? openvdb::Vec3d(1, 0, 0) : openvdb::Vec3d(0, 1, 0);
  openvdb::Vec3d u = axis.cross(side).unitSafe();
  openvdb::Vec3d v = axis.cross(u);
  // A polygon of Around sides with the circle's area.
  const double widened = r * std::sqrt(2.0 * Pi / (Around * std::sin(2.0 * Pi / Around)));
  points.clear();
  triangles.clear();
  points.emplace_back(a - axis * r);
  // Rings from the start pole to the equator at a, then from the equator at b to its pole.
  for (int half = 0; half < 2; ++half) {
    for (int ring = 1; ring <= Rings; ++ring) {
      // Counts up to the equator on the first half and back down on the second, so the rings stay
      // in order along the axis. The two equator rings lie exactly at a and b, and the strip
      // between them is the tube's wall.
      const int step = half == 0 ? ring : Rings + 1 - ring;
      const double polar = 0.5 * Pi * step / Rings;
      const double along = (half == 0 ? -1.0 : 1.0) * r * std::cos(polar);
      const double radius = widened * std::sin(polar);
      const openvdb::Vec3d centre = (half == 0 ? a : b) + axis * along;
      for (int k = 0; k < Around; ++k) {
        const double angle = 2.0 * Pi * k / Around;
        points.emplace_back(centre + (u * std::cos(angle) + v * std::sin(angle)) * radius);
      }
    }
  }
  points.emplace_back(b + axis * r);
  const auto ringPoint = [](int ring, int k) {
    // Index 0 is the start pole, hence the 1. The remainder closes the ring: k = 32 leads back to
    // the point of k = 0.
    return static_cast<openvdb::Index32>(1 + ring * Around + (k % Around));
  };
  const int ringCount = 2 * Rings;
  const auto last = static_cast<openvdb::Index32>(points.size() - 1);
  for (int k = 0; k < Around; ++k) {
    // The fans at both poles and the strips between them wind the same way, facing outwards, so
    // neighbouring triangles run along their shared edge in opposite directions.
    triangles.emplace_back(0, ringPoint(0, k + 1), ringPoint(0, k));
    for (int ring = 0; ring + 1 < ringCount; ++ring) {
      triangles.emplace_back(ringPoint(ring, k), ringPoint(ring, k + 1), ringPoint(ring + 1, k));
      triangles.emplace_back(ringPoint(ring, k + 1), ringPoint(ring + 1, k + 1),
                             ringPoint(ring + 1, k));
    }
    triangles.emplace_back(last, ringPoint(ringCount - 1, k), ringPoint(ringCount - 1, k + 1));
  }
}

} // namespace

openvdb::FloatGrid::Ptr TubeUnionBaseline::Build(const LatticeNBModel& lattice, double voxelSize,
                                                 double halfWidth) {
  const openvdb::math::Transform::Ptr transform =
      openvdb::math::Transform::createLinearTransform(voxelSize);
  openvdb::FloatGrid::Ptr result =
      openvdb::FloatGrid::create(static_cast<float>(voxelSize * halfWidth));
  result->setTransform(transform);
  result->setGridClass(openvdb::GRID_LEVEL_SET);
  std::vector<openvdb::Vec3s> points;
  std::vector<openvdb::Vec3I> triangles;
  LatticeNBModel::edge_iterator beam, beamsEnd;
  for (boost::tie(beam, beamsEnd) = lattice.GetBeams(); beam != beamsEnd; ++beam) {
    const LatticeNBModel::Beam<double>& record = lattice[*beam];
    const auto& a = lattice[lattice.GetNodeFromId(record.StartId)];
    const auto& b = lattice[lattice.GetNodeFromId(record.EndId)];
    Capsule(openvdb::Vec3d(a.X, a.Y, a.Z), openvdb::Vec3d(b.X, b.Y, b.Z),
            std::fmax(record.StartRadius, record.EndRadius), points, triangles);
    openvdb::FloatGrid::Ptr tube = openvdb::tools::meshToLevelSet<openvdb::FloatGrid>(
        *transform, points, triangles, static_cast<float>(halfWidth));
    // Takes over nodes of the tube's grid and leaves it unusable, which is why a new one is made
    // for each beam.
    openvdb::tools::csgUnion(*result, *tube);
  }
  return result;
}
