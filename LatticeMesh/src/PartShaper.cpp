#include "PartShaper.h"

#include "BandRasterizer.h"
#include "MeshError.h"
#include "RoundCone.h"

#include <openvdb/tools/Composite.h>
#include <openvdb/tools/MeshToVolume.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace LatticeMesh {

namespace {

double SkinBand(const MeshSettings& settings, double voxel, double halfWidth) {
  // Inside the part the field must reach past the skin's inner face by the band.
  return settings.SkinThickness / voxel + halfWidth + 1.0;
}

// The lowest points of the part's surface along up, at least spacing apart: candidates are the
// corners and centres of its triangles, the nearer to the part's vertical axis first among
// equally low ones.
std::vector<openvdb::Vec3d> LowestPoints(const SurfaceMesh& part, const openvdb::Vec3d& up,
                                         int count, double spacing) {
  std::vector<openvdb::Vec3d> candidates;
  openvdb::Vec3d centre(0.0);
  for (std::size_t v = 0; v < part.NumPoints(); ++v) {
    const openvdb::Vec3d p(part.Points[3 * v], part.Points[3 * v + 1], part.Points[3 * v + 2]);
    candidates.push_back(p);
    centre += p;
  }
  centre /= static_cast<double>(std::max<std::size_t>(1, part.NumPoints()));
  for (std::size_t t = 0; t < part.NumTriangles(); ++t) {
    openvdb::Vec3d sum(0.0);
    for (std::size_t k = 0; k < 3; ++k) {
      const std::size_t v = part.Triangles[3 * t + k];
      sum += openvdb::Vec3d(part.Points[3 * v], part.Points[3 * v + 1], part.Points[3 * v + 2]);
    }
    candidates.push_back(sum / 3.0);
  }
  const auto away = [&](const openvdb::Vec3d& p) {
    const openvdb::Vec3d d = p - centre;
    return (d - up * d.dot(up)).length();
  };
  const double tie = 1e-9 * std::max(1.0, spacing);
  std::sort(candidates.begin(), candidates.end(),
            [&](const openvdb::Vec3d& a, const openvdb::Vec3d& b) {
              const double ha = a.dot(up);
              const double hb = b.dot(up);
              if (std::fabs(ha - hb) > tie) {
                return ha < hb;
              }
              return away(a) < away(b);
            });
  std::vector<openvdb::Vec3d> chosen;
  for (const openvdb::Vec3d& p : candidates) {
    if (static_cast<int>(chosen.size()) == count) {
      break;
    }
    bool free = true;
    for (const openvdb::Vec3d& q : chosen) {
      free = free && (p - q).length() >= spacing;
    }
    if (free) {
      chosen.push_back(p);
    }
  }
  return chosen;
}

} // namespace

void PartShaper::Check(const MeshSettings& settings, double voxel) {
  const SurfaceMesh& part = settings.Part;
  if (part.Triangles.empty()) {
    if (settings.SkinThickness != 0.0 || settings.DrainHoles != 0) {
      throw MeshError("a skin and drain holes need the part they belong to");
    }
    return;
  }
  for (const float c : part.Points) {
    if (!std::isfinite(c)) {
      throw MeshError("the part has a coordinate that is not a finite number");
    }
  }
  for (const std::uint32_t v : part.Triangles) {
    if (v >= part.NumPoints()) {
      throw MeshError("the part has a triangle whose corner names no vertex");
    }
  }
  if (settings.SkinThickness != 0.0 &&
      !(settings.SkinThickness >= 2.0 * voxel && std::isfinite(settings.SkinThickness))) {
    throw MeshError("the skin must be at least two voxels (" + std::to_string(2.0 * voxel) +
                    ") thick");
  }
  if (settings.DrainHoles < 0 || settings.DrainHoles > 1000) {
    throw MeshError("the number of drain holes must be from 0 to 1000");
  }
  if (settings.DrainHoles > 0) {
    if (settings.SkinThickness == 0.0) {
      throw MeshError("drain holes go through a skin: give its thickness");
    }
    if (!(settings.DrainDiameter >= 2.0 * voxel) || !std::isfinite(settings.DrainDiameter)) {
      throw MeshError("the drain holes' diameter must be at least two voxels (" +
                      std::to_string(2.0 * voxel) + ")");
    }
    const double* d = settings.BuildDirection;
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(length > 0.0) || !std::isfinite(length)) {
      throw MeshError("the build direction must be a finite vector that is not zero");
    }
  }
}

std::uint64_t PartShaper::EstimateBytes(const MeshSettings& settings, double voxel,
                                        double halfWidth) {
  if (settings.Part.Triangles.empty()) {
    return 0;
  }
  // Bytes per voxel of the part's band: its leaves, and the copies the shaping makes.
  constexpr double BytesPerVoxel = 16.0;
  const double band = halfWidth + SkinBand(settings, voxel, halfWidth);
  const double voxels = settings.Part.SurfaceArea() / (voxel * voxel) * band;
  const double bytes = voxels * BytesPerVoxel;
  return bytes >= 1.8e19 ? UINT64_MAX : static_cast<std::uint64_t>(bytes);
}

openvdb::FloatGrid::Ptr PartShaper::Shape(openvdb::FloatGrid::Ptr lattice,
                                          const MeshSettings& settings, double voxel,
                                          double halfWidth) {
  const SurfaceMesh& part = settings.Part;
  if (part.Triangles.empty()) {
    return lattice;
  }
  std::vector<openvdb::Vec3s> points(part.NumPoints());
  for (std::size_t v = 0; v < points.size(); ++v) {
    points[v] = openvdb::Vec3s(part.Points[3 * v] / static_cast<float>(voxel),
                               part.Points[3 * v + 1] / static_cast<float>(voxel),
                               part.Points[3 * v + 2] / static_cast<float>(voxel));
  }
  std::vector<openvdb::Vec3I> triangles(part.NumTriangles());
  for (std::size_t t = 0; t < triangles.size(); ++t) {
    triangles[t] =
        openvdb::Vec3I(part.Triangles[3 * t], part.Triangles[3 * t + 1], part.Triangles[3 * t + 2]);
  }
  // Points in index space, so the part's field has the lattice's voxels.
  const openvdb::math::Transform::Ptr identity =
      openvdb::math::Transform::createLinearTransform(1.0);
  const float inside = static_cast<float>(SkinBand(settings, voxel, halfWidth));
  openvdb::FloatGrid::Ptr solid = openvdb::tools::meshToSignedDistanceField<openvdb::FloatGrid>(
      *identity, points, triangles, std::vector<openvdb::Vec4I>(), static_cast<float>(halfWidth),
      inside);
  points = std::vector<openvdb::Vec3s>();
  triangles = std::vector<openvdb::Vec3I>();
  // In index units until here; the lattice's are world units. Beyond the band the values take
  // the band's edge by sign, deep inside included.
  const float scale = static_cast<float>(voxel);
  const float outsideValue = static_cast<float>(halfWidth * voxel);
  const float insideValue = -inside * scale;
  for (auto value = solid->tree().beginValueAll(); value; ++value) {
    if (value.isValueOn()) {
      value.setValue(std::max(insideValue, std::min(outsideValue, *value * scale)));
    } else {
      value.setValue(*value < 0.0f ? insideValue : outsideValue);
    }
  }
  solid->tree().root().setBackground(outsideValue, true);
  solid->setTransform(lattice->transformPtr()->copy());
  solid->setGridClass(openvdb::GRID_LEVEL_SET);

  openvdb::FloatGrid::Ptr skin;
  if (settings.SkinThickness > 0.0) {
    // Inside the part and outside the part shrunk by the thickness.
    skin = solid->deepCopy();
    const float thickness = static_cast<float>(settings.SkinThickness);
    for (auto value = skin->tree().beginValueAll(); value; ++value) {
      value.setValue(std::max(*value, -(*value + thickness)));
    }
  }
  openvdb::tools::csgIntersection(*lattice, *solid);
  if (skin) {
    openvdb::tools::csgUnion(*lattice, *skin);
  }

  if (settings.DrainHoles > 0) {
    openvdb::Vec3d up(settings.BuildDirection[0], settings.BuildDirection[1],
                      settings.BuildDirection[2]);
    up.normalize();
    const double radius = 0.5 * settings.DrainDiameter;
    // Holes from below the surface to past the skin's inner face, a radius apart at least.
    std::vector<RoundCone> holes;
    for (const openvdb::Vec3d& p :
         LowestPoints(part, up, settings.DrainHoles, 2.0 * settings.DrainDiameter)) {
      const openvdb::Vec3d a = p - up * (radius + 2.0 * voxel);
      const openvdb::Vec3d b = p + up * (settings.SkinThickness + radius + 2.0 * voxel);
      const double from[3] = {a[0], a[1], a[2]};
      const double to[3] = {b[0], b[1], b[2]};
      holes.emplace_back(from, to, radius, radius);
    }
    openvdb::FloatGrid::Ptr drilled =
        BandRasterizer(voxel, halfWidth).Rasterise(holes, ProgressCallback());
    openvdb::tools::csgDifference(*lattice, *drilled);
  }
  return lattice;
}

} // namespace LatticeMesh
