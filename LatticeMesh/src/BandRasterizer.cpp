/*
 * Turns a list of round cones into a sparse distance grid in passes that each feed the next.
 * ReachOf bounds every cone's voxels, the cones are listed and sorted by brick, Write takes the
 * minimum into a brick's own leaves, and the leaves are then moved into lower nodes, upper nodes
 * and the root. The parallel tasks share no output slot, so no locks are taken; the root alone is
 * filled by a single thread. Leaves are held by unique_ptr until the tree takes them over, so an
 * exception from the progress check frees them.
 */
#include "BandRasterizer.h"

#include <openvdb/tools/Prune.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_sort.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

namespace LatticeMesh {

namespace {

using Leaf = openvdb::FloatTree::LeafNodeType;
using UpperNode = openvdb::FloatTree::RootNodeType::ChildNodeType;
using LowerNode = UpperNode::ChildNodeType;

// Four leaves of 8 voxels make 32; BrickOf masks with this edge, so it has to stay a power of two.
constexpr int BrickEdge = BandRasterizer::BrickLeaves * static_cast<int>(Leaf::DIM);
constexpr int LeavesPerBrick =
    BandRasterizer::BrickLeaves * BandRasterizer::BrickLeaves * BandRasterizer::BrickLeaves;
// The gathering step hands all leaves of a brick to a single lower node, which is right only while
// no brick straddles two of them.
static_assert(static_cast<int>(LowerNode::DIM) % BrickEdge == 0,
              "a brick lies inside one lower internal node");

// A cone that reaches a brick, found by the brick's first voxel.
struct BrickEntry {
  openvdb::Coord Brick;
  std::size_t Cone;
  bool operator<(const BrickEntry& other) const {
    return Brick < other.Brick || (Brick == other.Brick && Cone < other.Cone);
  }
};

// Clearing the low bits rounds towards minus infinity, also below zero: 33 gives 32 and -1 gives
// -32, where a division would put -1 into brick 0.
openvdb::Coord BrickOf(const openvdb::Coord& ijk) {
  return openvdb::Coord(ijk[0] & ~(BrickEdge - 1), ijk[1] & ~(BrickEdge - 1),
                        ijk[2] & ~(BrickEdge - 1));
}

// The starts of the runs of equal keys in sorted, and its size at the end.
template <typename Item, typename Key>
std::vector<std::size_t> RunsOf(const std::vector<Item>& sorted, const Key& key) {
  // Run r spans runs[r] up to runs[r + 1]: keys A A B give 0, 2, 3. Empty input gives just 0, so
  // size minus one is a valid count of runs.
  std::vector<std::size_t> runs;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (i == 0 || key(sorted[i]) != key(sorted[i - 1])) {
      runs.push_back(i);
    }
  }
  runs.push_back(sorted.size());
  return runs;
}

} // namespace

BandRasterizer::BandRasterizer(double voxelSize, double halfWidth)
    : Voxel(voxelSize), Band(voxelSize * halfWidth) {}

// Grows the box around the cone's axis by its larger radius and the band. With voxel 0.5, band
// 1.5, radius 1 and an axis from x = 0 to 2, x runs from -2.5 to 4.5, voxels -5 to 9. Only First
// and Last are clipped to the region; a cone that misses it ends with First above Last.
BandRasterizer::Reach BandRasterizer::ReachOf(const RoundCone& cone,
                                              const openvdb::CoordBBox& region) const {
  const double reach = cone.MaxRadius() + Band;
  Reach result{};
  for (int c = 0; c < 3; ++c) {
    result.Low[c] = std::min(cone.Origin()[c], cone.End(c)) - reach;
    result.High[c] = std::max(cone.Origin()[c], cone.End(c)) + reach;
    result.First[c] = static_cast<openvdb::Int32>(std::ceil(result.Low[c] / Voxel));
    result.Last[c] = static_cast<openvdb::Int32>(std::floor(result.High[c] / Voxel));
    result.First[c] = std::max(result.First[c], region.min()[c]);
    result.Last[c] = std::min(result.Last[c], region.max()[c]);
  }
  return result;
}

// Expects LeavesPerBrick slots in leaves, used by no other task meanwhile.
void BandRasterizer::Write(const RoundCone& cone, const Reach& reach, const openvdb::Coord& brick,
                           std::unique_ptr<Leaf>* leaves) const {
  const double distanceReach = cone.MaxRadius() + Band;
  const float band = static_cast<float>(Band);
  // A sample on the surface itself would put the corners of several polygons on one point: the
  // surface is moved off such samples by a hundredth of a voxel.
  const double offset = 0.01 * Voxel;
  const openvdb::Int32 iLast = std::min(reach.Last[0], brick[0] + BrickEdge - 1);
  const openvdb::Int32 jLast = std::min(reach.Last[1], brick[1] + BrickEdge - 1);
  for (openvdb::Int32 i = std::max(reach.First[0], brick[0]); i <= iLast; ++i) {
    const double x = i * Voxel;
    const int leafI = (i - brick[0]) >> Leaf::LOG2DIM;
    for (openvdb::Int32 j = std::max(reach.First[1], brick[1]); j <= jLast; ++j) {
      const double y = j * Voxel;
      double zLow = reach.Low[2];
      double zHigh = reach.High[2];
      if (!cone.ColumnRange(x, y, distanceReach, zLow, zHigh)) {
        continue;
      }
      // Leaf 1 in x, 2 in y and 3 in z lands in slot (1 * 4 + 2) * 4 + 3 = 27.
      const int leafRow = (leafI * BrickLeaves + ((j - brick[1]) >> Leaf::LOG2DIM)) * BrickLeaves;
      // The column's range knows nothing of the region, so the clipped reach has to bound k as
      // well, or voxels outside the region would be written.
      const auto kFirst = std::max(
          {static_cast<openvdb::Int32>(std::ceil(zLow / Voxel)), brick[2], reach.First[2]});
      const auto kLast = std::min({static_cast<openvdb::Int32>(std::floor(zHigh / Voxel)),
                                   brick[2] + BrickEdge - 1, reach.Last[2]});
      for (openvdb::Int32 k = kFirst; k <= kLast; ++k) {
        double exact = cone.Distance(x, y, k * Voxel);
        // A distance of exactly zero becomes positive and so counts as outside.
        if (std::fabs(exact) < offset) {
          exact = exact < 0.0 ? -offset : offset;
        }
        // Voxels deeper than the band are still stored, as minus the band, so that they win the
        // minimum against other cones there.
        const float distance = std::max(static_cast<float>(exact), -band);
        // A distance of the band or more equals the background, so it allocates no leaf.
        if (distance < band) {
          const openvdb::Coord ijk(i, j, k);
          std::unique_ptr<Leaf>& leaf = leaves[leafRow + ((k - brick[2]) >> Leaf::LOG2DIM)];
          if (!leaf) {
            // A new leaf starts inactive and filled with the band, which the first distance to
            // arrive undercuts.
            leaf = std::make_unique<Leaf>(ijk, band, false);
          }
          const openvdb::Index at = Leaf::coordToOffset(ijk);
          if (distance < leaf->getValue(at)) {
            leaf->setValueOn(at, distance);
          }
        }
      }
    }
  }
}

openvdb::FloatGrid::Ptr BandRasterizer::Rasterise(const std::vector<RoundCone>& cones,
                                                  LatticeProgress::Interrupter* progress) const {
  return Rasterise(cones, openvdb::CoordBBox::inf(), progress);
}

// Without cones there are no bricks, and the result is a grid of background only.
openvdb::FloatGrid::Ptr BandRasterizer::Rasterise(const std::vector<RoundCone>& cones,
                                                  const openvdb::CoordBBox& region,
                                                  LatticeProgress::Interrupter* progress) const {
  const float band = static_cast<float>(Band);

  // Every cone listed under each brick its band's box reaches, sorted by brick.
  std::vector<Reach> reaches(cones.size());
  tbb::parallel_for(std::size_t{0}, cones.size(),
                    [&](std::size_t c) { reaches[c] = ReachOf(cones[c], region); });
  std::vector<BrickEntry> entries;
  for (std::size_t c = 0; c < cones.size(); ++c) {
    // Has to come before the rounding to bricks: an empty reach from 5 to 3 would round to brick 0
    // at both ends and be listed.
    if (reaches[c].First[0] > reaches[c].Last[0] || reaches[c].First[1] > reaches[c].Last[1] ||
        reaches[c].First[2] > reaches[c].Last[2]) {
      continue;
    }
    // A reach from -5 to 9 gives the bricks at -32 and 0.
    const openvdb::Coord first = BrickOf(reaches[c].First);
    const openvdb::Coord last = BrickOf(reaches[c].Last);
    for (openvdb::Int32 i = first[0]; i <= last[0]; i += BrickEdge) {
      for (openvdb::Int32 j = first[1]; j <= last[1]; j += BrickEdge) {
        for (openvdb::Int32 k = first[2]; k <= last[2]; k += BrickEdge) {
          entries.push_back({openvdb::Coord(i, j, k), c});
        }
      }
    }
  }
  tbb::parallel_sort(entries.begin(), entries.end());
  const std::vector<std::size_t> runs =
      RunsOf(entries, [](const BrickEntry& entry) { return entry.Brick; });
  const std::size_t bricks = runs.size() - 1;

  // Each brick is filled by one task from its own cones: every voxel holds the minimum over all
  // cones that reach it once its brick is done, so the inside beyond the band can be turned
  // inactive at once.
  std::vector<std::vector<std::unique_ptr<Leaf>>> brickLeaves(bricks);
  const auto fill = [&](const tbb::blocked_range<std::size_t>& range) {
    for (std::size_t b = range.begin(); b != range.end(); ++b) {
      std::unique_ptr<Leaf> leaves[LeavesPerBrick];
      const openvdb::Coord& brick = entries[runs[b]].Brick;
      for (std::size_t e = runs[b]; e < runs[b + 1]; ++e) {
        Write(cones[entries[e].Cone], reaches[entries[e].Cone], brick, leaves);
      }
      for (std::unique_ptr<Leaf>& leaf : leaves) {
        if (leaf) {
          // The comparison is exact because Write clamps to the same float; switching a voxel off
          // keeps its value, and with it the inside sign.
          for (auto value = leaf->beginValueOn(); value; ++value) {
            if (*value <= -band) {
              value.setValueOff();
            }
          }
          brickLeaves[b].push_back(std::move(leaf));
        }
      }
    }
  };
  // With a progress callback the bricks go in shares, each reported once it is written.
  const std::size_t shares = progress != nullptr ? std::min<std::size_t>(bricks, 50) : 1;
  for (std::size_t share = 0; share < shares; ++share) {
    // Neighbouring shares meet without gap or overlap: 120 bricks in 50 shares start 0 to 2, 2 to
    // 4, 4 to 7.
    const std::size_t begin = bricks * share / shares;
    const std::size_t end = bricks * (share + 1) / shares;
    tbb::parallel_for(tbb::blocked_range<std::size_t>(begin, end, 1), fill);
    if (progress != nullptr) {
      progress->checkSteps(end, bricks);
    }
  }

  // The leaves go into lower internal nodes, one task per node, and those into the tree.
  std::vector<std::pair<openvdb::Coord, std::size_t>> lowerOfBrick(bricks);
  for (std::size_t b = 0; b < bricks; ++b) {
    const openvdb::Coord& brick = entries[runs[b]].Brick;
    constexpr openvdb::Int32 mask = ~static_cast<openvdb::Int32>(LowerNode::DIM - 1);
    lowerOfBrick[b] = {openvdb::Coord(brick[0] & mask, brick[1] & mask, brick[2] & mask), b};
  }
  std::sort(lowerOfBrick.begin(), lowerOfBrick.end());
  const std::vector<std::size_t> lowerRuns = RunsOf(
      lowerOfBrick, [](const std::pair<openvdb::Coord, std::size_t>& item) { return item.first; });
  std::vector<std::unique_ptr<LowerNode>> lowerNodes(lowerRuns.size() - 1);
  tbb::parallel_for(std::size_t{0}, lowerNodes.size(), [&](std::size_t n) {
    auto node = std::make_unique<LowerNode>(lowerOfBrick[lowerRuns[n]].first, band, false);
    for (std::size_t at = lowerRuns[n]; at < lowerRuns[n + 1]; ++at) {
      for (std::unique_ptr<Leaf>& leaf : brickLeaves[lowerOfBrick[at].second]) {
        // The node takes ownership of the leaf. A brick belongs to one run, so no other task
        // touches its list.
        node->addLeaf(leaf.release());
      }
    }
    lowerNodes[n] = std::move(node);
  });
  brickLeaves.clear();

  // Voxels that no cone reached read as plus the band, outside. No sign has to be flooded inwards,
  // since Write stored every inside voxel of the region.
  openvdb::FloatGrid::Ptr grid = openvdb::FloatGrid::create(band);
  openvdb::FloatTree::RootNodeType& root = grid->tree().root();
  for (std::unique_ptr<LowerNode>& node : lowerNodes) {
    UpperNode* upper = root.probeNode<UpperNode>(node->origin());
    if (upper == nullptr) {
      auto created = std::make_unique<UpperNode>(node->origin(), band, false);
      upper = created.get();
      root.addChild(created.release());
    }
    upper->addChild(node.release());
  }

  // The inside beyond the band, inactive minus the band, is folded into tiles.
  openvdb::tools::pruneLevelSet(grid->tree());
  // Index i maps to i * Voxel, the very point Write sampled, without a half-voxel shift.
  grid->setTransform(openvdb::math::Transform::createLinearTransform(Voxel));
  grid->setGridClass(openvdb::GRID_LEVEL_SET);
  return grid;
}

} // namespace LatticeMesh
