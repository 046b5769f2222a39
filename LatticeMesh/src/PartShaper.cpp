#include "PartShaper.h"

#include "BandRasterizer.h"
#include "MeshError.h"
#include "RoundCone.h"

#include <openvdb/tools/Composite.h>
#include <openvdb/tools/MeshToVolume.h>

#include <algorithm>
#include <cmath>
#include <utility>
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

PartShaper::Fields PartShaper::Prepare(const MeshSettings& settings, double voxel,
                                       double halfWidth) {
  Fields fields;
  const SurfaceMesh& part = settings.Part;
  if (part.Triangles.empty()) {
    return fields;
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
  // A sample on the surface itself would put the corners of several polygons on one point (a
  // part's face on a plane of voxels): the surface is moved off such samples by a hundredth of a
  // voxel, as the rasteriser does.
  const float offset = 0.01f * scale;
  const auto offSurface = [offset](float value) {
    return std::fabs(value) < offset ? (value < 0.0f ? -offset : offset) : value;
  };
  for (auto value = solid->tree().beginValueAll(); value; ++value) {
    if (value.isValueOn()) {
      value.setValue(offSurface(std::max(insideValue, std::min(outsideValue, *value * scale))));
    } else {
      value.setValue(*value < 0.0f ? insideValue : outsideValue);
    }
  }
  solid->tree().root().setBackground(outsideValue, true);
  solid->setTransform(openvdb::math::Transform::createLinearTransform(voxel));
  solid->setGridClass(openvdb::GRID_LEVEL_SET);
  fields.Solid = solid;

  if (settings.SkinThickness > 0.0) {
    // Inside the part and outside the part shrunk by the thickness.
    fields.Skin = solid->deepCopy();
    const float thickness = static_cast<float>(settings.SkinThickness);
    for (auto value = fields.Skin->tree().beginValueAll(); value; ++value) {
      value.setValue(offSurface(std::max(*value, -(*value + thickness))));
    }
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
    fields.Holes = BandRasterizer(voxel, halfWidth).Rasterise(holes, nullptr);
  }
  return fields;
}

openvdb::FloatGrid::Ptr PartShaper::ShapeRegion(openvdb::FloatGrid::Ptr lattice,
                                                const Fields& fields,
                                                const openvdb::CoordBBox& region) {
  if (!fields.Solid) {
    return lattice;
  }
  // Copies of the part's fields over the leaves the region touches (the rest takes the
  // background): the leaves and the inside's tiles, a leaf's size at a time.
  const auto within = [&region](const openvdb::FloatGrid& grid) {
    if (region == openvdb::CoordBBox::inf()) {
      return grid.deepCopy();
    }
    using Leaf = openvdb::FloatTree::LeafNodeType;
    openvdb::FloatGrid::Ptr copy = openvdb::FloatGrid::create(grid.background());
    copy->setTransform(grid.transform().copy());
    copy->setGridClass(grid.getGridClass());
    openvdb::FloatTree& tree = copy->tree();
    const openvdb::FloatGrid::ConstAccessor source = grid.getConstAccessor();
    constexpr int Dim = static_cast<int>(Leaf::DIM);
    const openvdb::Coord first(region.min()[0] & ~(Dim - 1), region.min()[1] & ~(Dim - 1),
                               region.min()[2] & ~(Dim - 1));
    for (int i = first[0]; i <= region.max()[0]; i += Dim) {
      for (int j = first[1]; j <= region.max()[1]; j += Dim) {
        for (int k = first[2]; k <= region.max()[2]; k += Dim) {
          const openvdb::Coord origin(i, j, k);
          if (const Leaf* leaf = source.probeConstLeaf(origin)) {
            tree.addLeaf(new Leaf(*leaf));
          } else if (source.getValue(origin) != grid.background()) {
            tree.addTile(1, origin, source.getValue(origin), false);
          }
        }
      }
    }
    return copy;
  };
  {
    openvdb::FloatGrid::Ptr solid = within(*fields.Solid);
    openvdb::tools::csgIntersection(*lattice, *solid);
  }
  if (fields.Skin) {
    openvdb::FloatGrid::Ptr skin = within(*fields.Skin);
    openvdb::tools::csgUnion(*lattice, *skin);
  }
  if (fields.Holes) {
    openvdb::FloatGrid::Ptr holes = within(*fields.Holes);
    openvdb::tools::csgDifference(*lattice, *holes);
  }
  return lattice;
}

openvdb::FloatGrid::Ptr PartShaper::Shape(openvdb::FloatGrid::Ptr lattice,
                                          const MeshSettings& settings, double voxel,
                                          double halfWidth) {
  return ShapeRegion(std::move(lattice), Prepare(settings, voxel, halfWidth),
                     openvdb::CoordBBox::inf());
}

} // namespace LatticeMesh
