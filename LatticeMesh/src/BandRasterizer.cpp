#include "BandRasterizer.h"

#include <openvdb/tools/Prune.h>
#include <openvdb/tree/LeafManager.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_reduce.h>

#include <algorithm>
#include <cmath>

namespace LatticeMesh {

namespace {

using Leaf = openvdb::FloatTree::LeafNodeType;

// One thread's share of the cones, written into a grid of its own; joined shares merge grids.
class RasteriseBody {
public:
  RasteriseBody(const BandRasterizer& rasterizer, const std::vector<RoundCone>& cones,
                float background)
      : Rasterizer(rasterizer), Cones(cones), Grid(openvdb::FloatGrid::create(background)) {}
  RasteriseBody(RasteriseBody& other, tbb::split)
      : Rasterizer(other.Rasterizer), Cones(other.Cones),
        Grid(openvdb::FloatGrid::create(other.Grid->background())) {}

  void operator()(const tbb::blocked_range<std::size_t>& range) {
    openvdb::FloatGrid::Accessor accessor = Grid->getAccessor();
    for (std::size_t i = range.begin(); i != range.end(); ++i) {
      Rasterizer.Write(Cones[i], accessor);
    }
  }

  void join(RasteriseBody& other) {
    // Copying the smaller grid's leaves into the larger grid is the cheaper way round.
    if (other.Grid->tree().leafCount() > Grid->tree().leafCount()) {
      std::swap(Grid, other.Grid);
    }
    BandRasterizer::MergeMin(Grid->tree(), other.Grid->tree());
  }

  openvdb::FloatGrid::Ptr Result() const { return Grid; }

private:
  const BandRasterizer& Rasterizer;
  const std::vector<RoundCone>& Cones;
  openvdb::FloatGrid::Ptr Grid;
};

} // namespace

BandRasterizer::BandRasterizer(double voxelSize, double halfWidth)
    : Voxel(voxelSize), Band(voxelSize * halfWidth) {}

void BandRasterizer::Write(const RoundCone& cone, openvdb::FloatGrid::Accessor& accessor) const {
  const double reach = cone.MaxRadius() + Band;
  double low[3];
  double high[3];
  for (int c = 0; c < 3; ++c) {
    low[c] = std::min(cone.Origin()[c], cone.End(c)) - reach;
    high[c] = std::max(cone.Origin()[c], cone.End(c)) + reach;
  }
  const auto first = [&](int c) { return static_cast<openvdb::Int32>(std::ceil(low[c] / Voxel)); };
  const auto last = [&](int c) { return static_cast<openvdb::Int32>(std::floor(high[c] / Voxel)); };
  const float band = static_cast<float>(Band);
  // A sample on the surface itself would put the corners of several polygons on one point: the
  // surface is moved off such samples by a hundredth of a voxel.
  const double offset = 0.01 * Voxel;
  openvdb::Coord ijk;
  for (openvdb::Int32 i = first(0); i <= last(0); ++i) {
    const double x = i * Voxel;
    ijk[0] = i;
    for (openvdb::Int32 j = first(1); j <= last(1); ++j) {
      const double y = j * Voxel;
      double zLow = low[2];
      double zHigh = high[2];
      if (!cone.ColumnRange(x, y, reach, zLow, zHigh)) {
        continue;
      }
      ijk[1] = j;
      const auto kFirst = static_cast<openvdb::Int32>(std::ceil(zLow / Voxel));
      const auto kLast = static_cast<openvdb::Int32>(std::floor(zHigh / Voxel));
      for (openvdb::Int32 k = kFirst; k <= kLast; ++k) {
        double exact = cone.Distance(x, y, k * Voxel);
        if (std::fabs(exact) < offset) {
          exact = exact < 0.0 ? -offset : offset;
        }
        const float distance = std::max(static_cast<float>(exact), -band);
        if (distance < band) {
          ijk[2] = k;
          if (distance < accessor.getValue(ijk)) {
            accessor.setValue(ijk, distance);
          }
        }
      }
    }
  }
}

void BandRasterizer::MergeMin(openvdb::FloatTree& into, openvdb::FloatTree& from) {
  openvdb::tree::ValueAccessor<openvdb::FloatTree> accessor(into);
  std::vector<openvdb::Coord> origins;
  origins.reserve(from.leafCount());
  for (auto leaf = from.cbeginLeaf(); leaf; ++leaf) {
    origins.push_back(leaf->origin());
  }
  for (const openvdb::Coord& origin : origins) {
    Leaf* target = accessor.probeLeaf(origin);
    if (target == nullptr) {
      // Nothing there yet: the leaf moves over whole.
      accessor.addLeaf(from.stealNode<Leaf>(origin, from.background(), false));
      continue;
    }
    const Leaf* source = from.probeConstLeaf(origin);
    for (auto value = source->cbeginValueOn(); value; ++value) {
      const openvdb::Index offset = value.pos();
      if (*value < target->getValue(offset)) {
        target->setValueOn(offset, *value);
      }
    }
  }
  from.clear();
}

openvdb::FloatGrid::Ptr BandRasterizer::Rasterise(const std::vector<RoundCone>& cones,
                                                  const ProgressCallback& progress) const {
  const float band = static_cast<float>(Band);
  openvdb::FloatGrid::Ptr grid = openvdb::FloatGrid::create(band);
  // With a progress callback the cones go in shares, each reported once it is in the grid.
  const std::size_t shares = progress ? std::min<std::size_t>(cones.size(), 50) : 1;
  for (std::size_t share = 0; share < shares; ++share) {
    const std::size_t begin = cones.size() * share / shares;
    const std::size_t end = cones.size() * (share + 1) / shares;
    RasteriseBody body(*this, cones, band);
    tbb::parallel_reduce(tbb::blocked_range<std::size_t>(begin, end, 8), body);
    MergeMin(grid->tree(), body.Result()->tree());
    if (progress) {
      progress("rasterising", end, cones.size());
    }
  }

  // The inside beyond the band is stored as inactive -band, then folded into tiles.
  openvdb::tree::LeafManager<openvdb::FloatTree> leaves(grid->tree());
  leaves.foreach ([band](Leaf& leaf, std::size_t) {
    for (auto value = leaf.beginValueOn(); value; ++value) {
      if (*value <= -band) {
        value.setValueOff();
      }
    }
  });
  openvdb::tools::pruneLevelSet(grid->tree());
  grid->setTransform(openvdb::math::Transform::createLinearTransform(Voxel));
  grid->setGridClass(openvdb::GRID_LEVEL_SET);
  return grid;
}

} // namespace LatticeMesh
