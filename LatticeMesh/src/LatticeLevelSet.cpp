/*
 * Turns a beam lattice into a signed distance grid, and that grid back into a triangle mesh.
 * Rasterise settles the voxel size, holds a memory estimate against the limit, fills the grid from
 * one round cone per segment and has the part's shape applied to it; Extract then meshes the
 * surface at value 0. The later mesh steps read the same grid to move vertices, balance the
 * volume, thin out triangles or measure the error, so the field has to stay alive until they are
 * done. Rasterise refuses bad settings and oversized jobs with a MeshError before it builds the
 * grid.
 */
#include "LatticeLevelSet.h"

#include "AvailableMemory.h"
#include "BandRasterizer.h"
#include "BeamSolids.h"
#include "EdgeCollapser.h"
#include "FieldProbe.h"
#include "LatticeNBModel.h"
#include "MemoryText.h"
#include "MeshError.h"
#include "PartShaper.h"
#include "ProgressStage.h"
#include "RoundCone.h"
#include "SurfaceFit.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <openvdb/openvdb.h>
#include <openvdb/tools/VolumeToMesh.h>
#include <sstream>
#include <utility>
#include <vector>

namespace LatticeMesh {

namespace {

// Past this the extraction merges whole struts' sides into single polygons (see MeshSettings).
constexpr double MaxAdaptivity = 0.5;

using BeamSolids::Segment;

void Refuse(const std::string& message) {
  throw MeshError(message);
}

// The budget every reader and builder shares (physical memory, the process's limits and
// LATTICE_MEMORY_LIMIT).
std::uint64_t DefaultMemoryLimit() {
  return LatticeMemory::AvailableBytes();
}

void CheckSettings(const MeshSettings& settings) {
  // Written as a negated comparison so that NaN, which fails every ordering test, is refused too;
  // infinity passes it and needs the second test.
  if (!(settings.HalfWidth >= 1.0) || !std::isfinite(settings.HalfWidth)) {
    Refuse("the band's half width must be a finite number of at least 1 voxel");
  }
  if (!(settings.Adaptivity >= 0.0 && settings.Adaptivity <= MaxAdaptivity)) {
    Refuse("the adaptivity must be a number from 0 to 0.5 (at 1 the mesh loses about 9 % of its "
           "volume): for fewer triangles allow a larger error");
  }
  // 0 is let through on purpose: VoxelSizeFor reads it as a request to derive the size from the
  // beams.
  if (!(settings.VoxelSize >= 0.0) || !std::isfinite(settings.VoxelSize)) {
    Refuse("the voxel size must be a positive finite number");
  }
}

} // namespace

class LatticeLevelSet::State {
public:
  // The distances are in world units, with the surface at 0. Rasterise sets the grid before the
  // object is constructed, so the methods dereference it without a test.
  openvdb::FloatGrid::Ptr Grid;
  double Voxel = 0.0;
};

LatticeLevelSet::LatticeLevelSet(std::unique_ptr<State> state) : Field(std::move(state)) {}
// Defaulted here and not in the class definition, because destroying or replacing the owned State
// needs its complete type.
LatticeLevelSet::LatticeLevelSet(LatticeLevelSet&& other) noexcept = default;
LatticeLevelSet& LatticeLevelSet::operator=(LatticeLevelSet&& other) noexcept = default;
LatticeLevelSet::~LatticeLevelSet() = default;

// Returns the given voxel size once it passes the test against the thinnest beam, or derives one
// when the setting is 0. It also runs CheckSettings, so callers that start here need not check the
// band and adaptivity themselves.
double LatticeLevelSet::VoxelSizeFor(const LatticeNBModel& lattice, const MeshSettings& settings) {
  CheckSettings(settings);
  if (lattice.NumBeams() == 0) {
    Refuse("the lattice has no beams to mesh");
  }
  const double smallest = BeamSolids::SmallestRadius(lattice);
  if (settings.VoxelSize > 0.0) {
    // Equality is refused as well: radius 0.5 with voxel 0.5 fails, and the message suggests 0.25.
    // A smallest radius of 0 gives nothing to compare with, so the given size is then taken as it
    // is.
    if (smallest > 0.0 && settings.VoxelSize >= smallest) {
      std::ostringstream message;
      message.precision(4);
      message << "voxel size " << settings.VoxelSize << " is not below the smallest beam radius "
              << smallest << ": the beams would break apart; use a voxel of at most "
              << smallest / 2.0;
      Refuse(message.str());
    }
    return settings.VoxelSize;
  }
  if (!(smallest > 0.0)) {
    Refuse("no beam has a positive radius: give a voxel size");
  }
  // Four voxels span the thinnest beam's radius: a radius of 0.4 gives voxels of 0.1.
  return smallest / 4.0;
}

std::uint64_t LatticeLevelSet::EstimateBytes(const LatticeNBModel& lattice, double voxelSize,
                                             const MeshSettings& settings) {
  // The part's share is 0 when the settings carry no part triangles.
  return BeamSolids::Estimate(BeamSolids::SegmentsOf(lattice, settings.NodeSpheres), voxelSize,
                              settings.HalfWidth) +
         PartShaper::EstimateBytes(settings, voxelSize, settings.HalfWidth);
}

LatticeLevelSet LatticeLevelSet::Rasterise(const LatticeNBModel& lattice,
                                           const MeshSettings& settings) {
  LatticeProgress::Interrupter quiet;
  return Rasterise(lattice, settings, quiet);
}

LatticeLevelSet LatticeLevelSet::Rasterise(const LatticeNBModel& lattice,
                                           const MeshSettings& settings,
                                           LatticeProgress::Interrupter& progress) {
  const double voxel = VoxelSizeFor(lattice, settings);
  const std::vector<Segment> segments = BeamSolids::SegmentsOf(lattice, settings.NodeSpheres);
  // Reachable although VoxelSizeFor passed: with an explicit voxel size it accepts a lattice whose
  // radii are all 0.
  if (segments.empty()) {
    Refuse("every beam of the lattice has a radius of 0: there is nothing to mesh");
  }

  const std::uint64_t limit =
      settings.MemoryLimit > 0 ? settings.MemoryLimit : DefaultMemoryLimit();
  // Has to come before the shaping, which uses the part's corner indices and the build direction
  // without testing them again.
  PartShaper::Check(settings, voxel);
  const auto total = [&](double at) {
    const std::uint64_t part = PartShaper::EstimateBytes(settings, at, settings.HalfWidth);
    const std::uint64_t beams = BeamSolids::Estimate(segments, at, settings.HalfWidth);
    // Saturates, since a wrapped sum would come out small and slip under the limit. The part's
    // estimate can itself be UINT64_MAX, and then any beam bytes give UINT64_MAX here.
    return beams > UINT64_MAX - part ? UINT64_MAX : beams + part;
  };
  const std::uint64_t estimate = total(voxel);
  if (estimate > limit) {
    std::ostringstream message;
    message.precision(4);
    message << "meshing at voxel size " << voxel << " as one field would take about "
            << MemoryText(estimate) << ", more than the " << MemoryText(limit)
            << " allowed; mesh it in tiles (MeshLattice does) or raise the memory limit";
    Refuse(message.str());
  }

  BeamSolids::CheckReach(segments, voxel);

  std::vector<RoundCone> cones;
  cones.reserve(segments.size());
  for (const Segment& s : segments) {
    cones.emplace_back(s.A, s.B, s.RadiusA, s.RadiusB);
  }
  auto state = std::make_unique<State>();
  state->Voxel = voxel;
  // Lives until the function returns, so the stage covers the shaping as well as the rasterising.
  const LatticeProgress::ProgressStage stage(progress, "rasterising");
  state->Grid = BandRasterizer(voxel, settings.HalfWidth).Rasterise(cones, &progress);
  // Without a part the grid comes back unchanged. Otherwise it is cut to the part, joined with the
  // skin and only then drilled, so that the holes pass through the skin. Voxel size and half width
  // must match those of the rasteriser, or the combined grids would not line up.
  state->Grid = PartShaper::Shape(state->Grid, settings, voxel, settings.HalfWidth);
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

SurfaceMesh LatticeLevelSet::Extract(double adaptivity) const {
  // Accepts the extraction's full range, wider than the 0.5 that CheckSettings allows for a whole
  // run.
  if (!(adaptivity >= 0.0 && adaptivity <= 1.0)) {
    Refuse("the adaptivity must be a number from 0 to 1");
  }
  std::vector<openvdb::Vec3s> points;
  std::vector<openvdb::Vec3I> triangles;
  std::vector<openvdb::Vec4I> quads;
  // The points come back in world units; the last argument lets OpenVDB relax disoriented
  // triangles.
  openvdb::tools::volumeToMesh(*Field->Grid, points, triangles, quads, 0.0, adaptivity, true);

  SurfaceMesh mesh;
  mesh.Points.resize(points.size() * 3);
  for (std::size_t i = 0; i < points.size(); ++i) {
    for (int c = 0; c < 3; ++c) {
      mesh.Points[3 * i + static_cast<std::size_t>(c)] = points[i][c];
    }
  }
  // Assigning a new vector gives the memory back before the triangle list is reserved; clear()
  // would keep the capacity.
  points = std::vector<openvdb::Vec3s>();
  // A quad becomes two triangles: 10 triangles and 100 quads reserve (10 + 200) * 3 = 630 indices.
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
    // Splits along the shorter diagonal, with a tie going to corners 0 and 2. Both branches keep
    // the quad's winding, which the volume test below relies on to turn the whole mesh at once.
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
  return mesh;
}

SurfaceMesh LatticeLevelSet::OnSurface(SurfaceMesh mesh) const {
  SurfaceFit::OntoSurface(mesh.Points, *Field->Grid, Field->Voxel);
  return mesh;
}

SurfaceMesh LatticeLevelSet::VolumeBalanced(SurfaceMesh mesh) const {
  // The sums need the field; the balancing after them works from the sums and the voxel size
  // alone.
  const std::vector<double> sums = SurfaceFit::BalanceSums(mesh, *Field->Grid, Field->Voxel);
  SurfaceFit::Balance(mesh, sums, Field->Voxel);
  return mesh;
}

SurfaceMesh LatticeLevelSet::Decimated(const SurfaceMesh& mesh, double maxError) const {
  if (!(maxError > 0.0) || !std::isfinite(maxError)) {
    Refuse("the decimation's largest error must be a positive finite distance");
  }
  const FieldProbe probe(*Field->Grid, Field->Voxel);
  const std::atomic<bool> never{false};
  const std::vector<std::uint32_t> left = EdgeCollapser::Collapse(
      mesh.Triangles, mesh.Points, std::vector<bool>(mesh.NumPoints(), false), probe, maxError, 0.0,
      never);
  // The vertices left, renumbered in the order the triangles first use them.
  SurfaceMesh result;
  // UINT32_MAX marks a vertex no triangle has used yet. Corners 7 2 9, 9 2 4 become 0 1 2, 2 1 3,
  // and only four points are kept.
  std::vector<std::uint32_t> renumbered(mesh.NumPoints(), UINT32_MAX);
  result.Triangles.reserve(left.size());
  for (const std::uint32_t v : left) {
    if (renumbered[v] == UINT32_MAX) {
      // The number is the count of points stored so far, so it must be taken before the insert.
      renumbered[v] = static_cast<std::uint32_t>(result.Points.size() / 3);
      result.Points.insert(result.Points.end(), &mesh.Points[3 * std::size_t{v}],
                           &mesh.Points[3 * std::size_t{v}] + 3);
    }
    result.Triangles.push_back(renumbered[v]);
  }
  return result;
}

double LatticeLevelSet::LargestDeviation(const SurfaceMesh& mesh) const {
  return SurfaceFit::LargestDeviation(mesh, *Field->Grid, Field->Voxel);
}

} // namespace LatticeMesh
