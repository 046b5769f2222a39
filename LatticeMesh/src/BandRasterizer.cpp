#include "BandRasterizer.h"

#include <openvdb/tools/Prune.h>
#include <openvdb/tree/LeafManager.h>
#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_sort.h>

#include <algorithm>
#include <cmath>

namespace LatticeMesh {

namespace {

using Leaf = openvdb::FloatTree::LeafNodeType;

// A leaf of one thread's grid, found by its origin.
struct LeafEntry {
  openvdb::Coord Origin;
  std::size_t Grid;
  bool operator<(const LeafEntry& other) const {
    return Origin < other.Origin || (Origin == other.Origin && Grid < other.Grid);
  }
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

openvdb::FloatGrid::Ptr BandRasterizer::Rasterise(const std::vector<RoundCone>& cones,
                                                  const ProgressCallback& progress) const {
  const float band = static_cast<float>(Band);
  // Each thread writes into a grid of its own.
  tbb::enumerable_thread_specific<openvdb::FloatGrid::Ptr> threadGrids(
      [band] { return openvdb::FloatGrid::create(band); });
  // With a progress callback the cones go in shares, each reported once it is written.
  const std::size_t shares = progress ? std::min<std::size_t>(cones.size(), 50) : 1;
  for (std::size_t share = 0; share < shares; ++share) {
    const std::size_t begin = cones.size() * share / shares;
    const std::size_t end = cones.size() * (share + 1) / shares;
    tbb::parallel_for(tbb::blocked_range<std::size_t>(begin, end, 4),
                      [&](const tbb::blocked_range<std::size_t>& range) {
                        openvdb::FloatGrid::Accessor accessor = threadGrids.local()->getAccessor();
                        for (std::size_t i = range.begin(); i != range.end(); ++i) {
                          Write(cones[i], accessor);
                        }
                      });
    if (progress) {
      progress("rasterising", end, cones.size());
    }
  }

  // The threads' leaves, sorted by origin: each run of one origin merges into its first leaf.
  std::vector<openvdb::FloatGrid::Ptr> grids(threadGrids.begin(), threadGrids.end());
  std::vector<LeafEntry> entries;
  for (std::size_t g = 0; g < grids.size(); ++g) {
    for (auto leaf = grids[g]->tree().cbeginLeaf(); leaf; ++leaf) {
      entries.push_back({leaf->origin(), g});
    }
  }
  tbb::parallel_sort(entries.begin(), entries.end());
  std::vector<std::size_t> runs;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i == 0 || entries[i].Origin != entries[i - 1].Origin) {
      runs.push_back(i);
    }
  }
  runs.push_back(entries.size());
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, runs.size() - 1, 64),
                    [&](const tbb::blocked_range<std::size_t>& range) {
                      for (std::size_t r = range.begin(); r != range.end(); ++r) {
                        const LeafEntry& first = entries[runs[r]];
                        Leaf* target = grids[first.Grid]->tree().probeLeaf(first.Origin);
                        for (std::size_t e = runs[r] + 1; e < runs[r + 1]; ++e) {
                          Leaf* source = grids[entries[e].Grid]->tree().probeLeaf(first.Origin);
                          for (auto value = source->cbeginValueOn(); value; ++value) {
                            if (*value < target->getValue(value.pos())) {
                              target->setValueOn(value.pos(), *value);
                            }
                          }
                          // Emptied, the copy no longer counts when the trees are merged.
                          source->fill(band, false);
                        }
                      }
                    });

  // The trees merge pairwise, the pairs of a round in parallel: whole nodes move where the
  // receiving tree has none, and at a shared origin the one leaf that holds values gives them.
  for (std::size_t step = 1; step < grids.size(); step *= 2) {
    tbb::parallel_for(std::size_t{0}, (grids.size() + 2 * step - 1) / (2 * step),
                      [&grids, step](std::size_t pair) {
                        const std::size_t into = 2 * step * pair;
                        if (into + step < grids.size()) {
                          grids[into]->tree().merge(grids[into + step]->tree(),
                                                    openvdb::MERGE_ACTIVE_STATES);
                        }
                      });
  }
  openvdb::FloatGrid::Ptr grid = grids.empty() ? openvdb::FloatGrid::create(band) : grids[0];
  grids.clear();
  threadGrids.clear();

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
