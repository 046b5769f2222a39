#include "LatticeLevelSet.h"

#include "AvailableMemory.h"
#include "BandRasterizer.h"
#include "LatticeNBModel.h"
#include "MemoryCosts.h"
#include "MeshError.h"
#include "RoundCone.h"

#include <openvdb/openvdb.h>
#include <openvdb/tools/VolumeToMesh.h>

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <utility>
#include <vector>

namespace LatticeMesh {

namespace {

constexpr double Pi = 3.14159265358979323846;

// The budget's costs per voxel of the band and of the inside (LatticeMemory::MemoryCosts).
constexpr double BytesPerBandVoxel = LatticeMemory::BytesPerBandVoxel;
constexpr double BytesPerInsideVoxel = LatticeMemory::BytesPerInsideVoxel;

struct Segment {
  double A[3];
  double B[3];
  double RadiusA;
  double RadiusB;
};

void Refuse(const std::string& message) {
  throw MeshError(message);
}

bool Finite(const double (&p)[3]) {
  return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// Every beam as a segment between its nodes' positions, and every node with a radius as a
// sphere when asked for. Throws MeshError for values that are not finite.
std::vector<Segment> SegmentsOf(const LatticeNBModel& lattice, bool nodeSpheres) {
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
    if (!Finite(segment.A) || !Finite(segment.B) || !std::isfinite(segment.RadiusA) ||
        !std::isfinite(segment.RadiusB)) {
      std::ostringstream message;
      message << "beam " << record.Id << " has a position or radius that is not a finite number";
      Refuse(message.str());
    }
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

// The surface area of the segments' solids taken apart (an upper bound of the union's) and the
// sum of their volumes.
void Measure(const std::vector<Segment>& segments, double& area, double& volume) {
  area = 0.0;
  volume = 0.0;
  for (const Segment& s : segments) {
    double length2 = 0.0;
    for (int c = 0; c < 3; ++c) {
      length2 += (s.B[c] - s.A[c]) * (s.B[c] - s.A[c]);
    }
    const double length = std::sqrt(length2);
    const double ra = s.RadiusA;
    const double rb = s.RadiusB;
    const double slant = std::sqrt(length2 + (ra - rb) * (ra - rb));
    area += Pi * (ra + rb) * slant + 2.0 * Pi * (ra * ra + rb * rb);
    volume += Pi * length * (ra * ra + ra * rb + rb * rb) / 3.0 +
              2.0 * Pi * (ra * ra * ra + rb * rb * rb) / 3.0;
  }
}

std::uint64_t Estimate(const std::vector<Segment>& segments, double voxel, double halfWidth) {
  double area = 0.0;
  double volume = 0.0;
  Measure(segments, area, volume);
  const double bandVoxels = area / (voxel * voxel) * 2.0 * halfWidth;
  const double insideVoxels = volume / (voxel * voxel * voxel);
  const double bytes = bandVoxels * BytesPerBandVoxel + insideVoxels * BytesPerInsideVoxel;
  return bytes >= 1.8e19 ? std::numeric_limits<std::uint64_t>::max()
                         : static_cast<std::uint64_t>(bytes);
}

// The budget every reader and builder shares (physical memory, the process's limits and
// LATTICE_MEMORY_LIMIT).
std::uint64_t DefaultMemoryLimit() {
  return LatticeMemory::AvailableBytes();
}

std::string Bytes(std::uint64_t bytes) {
  std::ostringstream text;
  text.precision(3);
  if (bytes >= (std::uint64_t{1} << 30)) {
    text << static_cast<double>(bytes) / static_cast<double>(std::uint64_t{1} << 30) << " GiB";
  } else {
    text << static_cast<double>(bytes) / static_cast<double>(std::uint64_t{1} << 20) << " MiB";
  }
  return text.str();
}

void CheckSettings(const MeshSettings& settings) {
  if (!(settings.HalfWidth >= 1.0) || !std::isfinite(settings.HalfWidth)) {
    Refuse("the band's half width must be a finite number of at least 1 voxel");
  }
  if (!(settings.Adaptivity >= 0.0 && settings.Adaptivity <= 1.0)) {
    Refuse("the adaptivity must be a number from 0 to 1");
  }
  if (!(settings.VoxelSize >= 0.0) || !std::isfinite(settings.VoxelSize)) {
    Refuse("the voxel size must be a positive finite number");
  }
}

} // namespace

class LatticeLevelSet::State {
public:
  openvdb::FloatGrid::Ptr Grid;
  double Voxel = 0.0;
};

LatticeLevelSet::LatticeLevelSet(std::unique_ptr<State> state) : Field(std::move(state)) {}
LatticeLevelSet::LatticeLevelSet(LatticeLevelSet&& other) noexcept = default;
LatticeLevelSet& LatticeLevelSet::operator=(LatticeLevelSet&& other) noexcept = default;
LatticeLevelSet::~LatticeLevelSet() = default;

double LatticeLevelSet::VoxelSizeFor(const LatticeNBModel& lattice, const MeshSettings& settings) {
  CheckSettings(settings);
  if (lattice.NumBeams() == 0) {
    Refuse("the lattice has no beams to mesh");
  }
  if (settings.VoxelSize > 0.0) {
    return settings.VoxelSize;
  }
  const double smallest = lattice.GetMinRadius();
  if (!(smallest > 0.0) || !std::isfinite(smallest)) {
    Refuse("the smallest beam radius is not positive: give a voxel size");
  }
  return smallest / 4.0;
}

std::uint64_t LatticeLevelSet::EstimateBytes(const LatticeNBModel& lattice, double voxelSize,
                                             const MeshSettings& settings) {
  return Estimate(SegmentsOf(lattice, settings.NodeSpheres), voxelSize, settings.HalfWidth);
}

LatticeLevelSet LatticeLevelSet::Rasterise(const LatticeNBModel& lattice,
                                           const MeshSettings& settings,
                                           const ProgressCallback& progress) {
  const double voxel = VoxelSizeFor(lattice, settings);
  const std::vector<Segment> segments = SegmentsOf(lattice, settings.NodeSpheres);
  if (segments.empty()) {
    Refuse("every beam of the lattice has a radius of 0: there is nothing to mesh");
  }

  const std::uint64_t limit =
      settings.MemoryLimit > 0 ? settings.MemoryLimit : DefaultMemoryLimit();
  const std::uint64_t estimate = Estimate(segments, voxel, settings.HalfWidth);
  if (estimate > limit) {
    double fitting = voxel;
    while (Estimate(segments, fitting, settings.HalfWidth) > limit) {
      fitting *= 1.05;
    }
    std::ostringstream message;
    message.precision(4);
    message << "meshing at voxel size " << voxel << " would take about " << Bytes(estimate)
            << ", more than the " << Bytes(limit) << " allowed; voxel size " << fitting
            << " would fit";
    Refuse(message.str());
  }

  // Indices of the field are whole multiples of the voxel size: one voxel can hold a coordinate
  // only up to the 32-bit index range.
  double extent = 0.0;
  for (const Segment& s : segments) {
    for (int c = 0; c < 3; ++c) {
      extent = std::max({extent, std::fabs(s.A[c]), std::fabs(s.B[c])});
    }
    extent = std::max(extent, std::max(s.RadiusA, s.RadiusB));
  }
  if (extent / voxel > 1.0e9) {
    Refuse("the lattice reaches too far from the origin for voxel size " + std::to_string(voxel));
  }

  std::vector<RoundCone> cones;
  cones.reserve(segments.size());
  for (const Segment& s : segments) {
    cones.emplace_back(s.A, s.B, s.RadiusA, s.RadiusB);
  }
  auto state = std::make_unique<State>();
  state->Voxel = voxel;
  state->Grid = BandRasterizer(voxel, settings.HalfWidth).Rasterise(cones, progress);
  return LatticeLevelSet(std::move(state));
}

double LatticeLevelSet::VoxelSize() const {
  return Field->Voxel;
}

std::uint64_t LatticeLevelSet::ActiveVoxels() const {
  return Field->Grid->activeVoxelCount();
}

std::uint64_t LatticeLevelSet::MemoryBytes() const {
  return Field->Grid->memUsage();
}

SurfaceMesh LatticeLevelSet::Extract(double adaptivity, const ProgressCallback& progress) const {
  if (!(adaptivity >= 0.0 && adaptivity <= 1.0)) {
    Refuse("the adaptivity must be a number from 0 to 1");
  }
  if (progress) {
    progress("meshing", 0, 1);
  }
  std::vector<openvdb::Vec3s> points;
  std::vector<openvdb::Vec3I> triangles;
  std::vector<openvdb::Vec4I> quads;
  openvdb::tools::volumeToMesh(*Field->Grid, points, triangles, quads, 0.0, adaptivity, true);

  SurfaceMesh mesh;
  mesh.Points.resize(points.size() * 3);
  for (std::size_t i = 0; i < points.size(); ++i) {
    for (int c = 0; c < 3; ++c) {
      mesh.Points[3 * i + static_cast<std::size_t>(c)] = points[i][c];
    }
  }
  points = std::vector<openvdb::Vec3s>();
  mesh.Triangles.reserve((triangles.size() + 2 * quads.size()) * 3);
  const auto add = [&mesh](openvdb::Index32 a, openvdb::Index32 b, openvdb::Index32 c) {
    mesh.Triangles.insert(mesh.Triangles.end(), {a, b, c});
  };
  for (const openvdb::Vec3I& t : triangles) {
    add(t[0], t[1], t[2]);
  }
  const auto distance2 = [&mesh](openvdb::Index32 a, openvdb::Index32 b) {
    double sum = 0.0;
    for (std::size_t c = 0; c < 3; ++c) {
      const double d = static_cast<double>(mesh.Points[3 * std::size_t{a} + c]) -
                       static_cast<double>(mesh.Points[3 * std::size_t{b} + c]);
      sum += d * d;
    }
    return sum;
  };
  for (const openvdb::Vec4I& q : quads) {
    if (distance2(q[0], q[2]) <= distance2(q[1], q[3])) {
      add(q[0], q[1], q[2]);
      add(q[0], q[2], q[3]);
    } else {
      add(q[0], q[1], q[3]);
      add(q[1], q[2], q[3]);
    }
  }
  // The extraction winds its polygons one way for every surface; turn them outwards if needed.
  if (mesh.EnclosedVolume() < 0.0) {
    mesh.Flip();
  }
  if (progress) {
    progress("meshing", 1, 1);
  }
  return mesh;
}

} // namespace LatticeMesh
