/*
 * Meshes a beam lattice, optionally shaped by a part, within a memory limit by cutting space into
 * bricks. Plan chooses and describes the bricks; BrickMesher builds each one's field, with a halo
 * around it, and extracts, fits and decimates the polygons the brick owns. The pieces are joined
 * at shared vertices, recognised by the exact bits of their extracted positions. With several
 * bricks and decimation on, Rejoiner decimates again in shifted bricks to thin the borders.
 * Balancing and the final shell sorting come last, since they need sums and volumes of the whole
 * mesh.
 */
#include "TiledMesher.h"

#include "BandRasterizer.h"
#include "EdgeCollapser.h"
#include "FieldProbe.h"
#include "MemoryCosts.h"
#include "MemoryText.h"
#include "MeshError.h"
#include "PartShaper.h"
#include "ProgressStage.h"
#include "RoundCone.h"
#include "ShellSorter.h"
#include "SurfaceFit.h"

#include <openvdb/openvdb.h>
#include <openvdb/tools/VolumeToMesh.h>
#include <tbb/global_control.h>
#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <unordered_map>
#include <utility>

namespace LatticeMesh {

namespace {

// What the decimation holds per triangle of a brick (OpenMesh's halfedges and faces, a quadric
// per vertex), and what the joined mesh holds per triangle kept (corners, points, balance sums).
constexpr double BytesPerDecimatedTriangle = 120.0;
constexpr double BytesPerKeptTriangle = 40.0;
// The share of the extraction's triangles decimation is taken to keep, for the estimate.
constexpr double KeptShare = 0.25;
// Leaves of the field are 8 voxels wide; bricks are whole leaves.
constexpr int LeafVoxels = 8;
// Bricks smaller than this spend more on their halo than on themselves.
constexpr int SmallestTile = 16;
// Up to this size bricks are cut only for the memory limit, not to keep threads busy.
constexpr int ParallelTile = 64;
// More tiles than this are not planned: their lists alone would be large.
constexpr double MaxTiles = 1 << 20;

// Division rounded down for positive b, where plain integer division would round toward zero:
// FloorDiv(-1, 8) is -1 and FloorDiv(-8, 8) is -1 too. Voxel indices can be negative, and rounding
// toward zero would put two bricks' worth of them in brick 0.
int FloorDiv(long long a, long long b) {
  return static_cast<int>(a >= 0 ? a / b : -((-a + b - 1) / b));
}

// Gives 24 for 17 voxels, and 8 for zero or less, so an edge is at least one leaf.
int RoundUpToLeaves(long long voxels) {
  return static_cast<int>((std::max<long long>(voxels, 1) + LeafVoxels - 1) / LeafVoxels *
                          LeafVoxels);
}

// A vertex of the extraction by the bits of its position: two bricks compute a vertex they share
// from the same voxels, to the same bits.
struct Key {
  std::uint32_t Bits[3];
  bool operator==(const Key& other) const {
    return Bits[0] == other.Bits[0] && Bits[1] == other.Bits[1] && Bits[2] == other.Bits[2];
  }
};
struct KeyHash {
  std::size_t operator()(const Key& key) const {
    // The multiplications carry differences to the high bits, and the last shift folds them back
    // to the low ones that choose a bucket.
    std::uint64_t h = key.Bits[0];
    h = h * 0x9E3779B97F4A7C15ull ^ key.Bits[1];
    h = h * 0x9E3779B97F4A7C15ull ^ key.Bits[2];
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

// Copies bits rather than comparing values, so 0.0 and -0.0 give different keys; the match relies
// on both bricks doing identical arithmetic.
Key KeyOf(const openvdb::Vec3s& p) {
  Key key{};
  for (int c = 0; c < 3; ++c) {
    const float value = p[c];
    std::memcpy(&key.Bits[c], &value, sizeof(float));
  }
  return key;
}

// One brick's piece of the mesh.
struct Piece {
  SurfaceMesh Mesh;
  // Per vertex: whether a neighbouring brick shares it, and then its key.
  std::vector<bool> Border;
  // Filled for each vertex, border or not, and taken before the vertex is fitted to the surface.
  // Border and Keys run parallel to the mesh's points, so whatever renumbers those must renumber
  // these too.
  std::vector<Key> Keys;
  // Per vertex, when the piece is cut from the joined mesh: its index there.
  std::vector<std::uint32_t> Global;
  // Per vertex: SurfaceFit::BalanceSums over the piece's triangles.
  std::vector<double> Sums;
  // Counted over the brick's own voxels, without the halo, so that adding up bricks counts no
  // voxel twice.
  std::uint64_t ActiveVoxels = 0;
  // The memory of the whole field, halo included.
  std::uint64_t FieldBytes = 0;
  // Triangles owned by the brick as extracted, before voids are filled and edges collapsed.
  std::uint64_t Extracted = 0;
  std::uint64_t FilledVoids = 0;
  double FilledVoidVolume = 0.0;
  double Deviation = 0.0;
  // Stays false for a brick that nothing reaches or that was stopped early; joining skips such
  // pieces.
  bool Meshed = false;
};

// Space cut into bricks, and the cones each brick's region reaches.
class Plan {
public:
  Plan(const std::vector<RoundCone>& cones, const std::vector<double>& coneBytes,
       const MeshSettings& settings, double voxel, int halo)
      : Halo(halo) {
    const double band = voxel * settings.HalfWidth;
    Reaches.reserve(cones.size());
    openvdb::CoordBBox box;
    for (const RoundCone& cone : cones) {
      // Beyond the radius plus the band a beam does not affect the field. A sphere of radius 1 at
      // the origin with voxel 0.5 and a half width of 3 reaches 1 + 1.5 = 2.5, that is indices -5
      // to 5.
      const double reach = cone.MaxRadius() + band;
      openvdb::CoordBBox r;
      for (int c = 0; c < 3; ++c) {
        const double low = std::min(cone.Origin()[c], cone.End(c)) - reach;
        const double high = std::max(cone.Origin()[c], cone.End(c)) + reach;
        r.min()[c] = static_cast<openvdb::Int32>(std::ceil(low / voxel));
        r.max()[c] = static_cast<openvdb::Int32>(std::floor(high / voxel));
      }
      Reaches.push_back(r);
      box.expand(r);
    }
    // Parallel to Reaches: entry c of both belongs to cone c.
    Bytes = coneBytes;
    const SurfaceMesh& part = settings.Part;
    if (!part.Triangles.empty()) {
      openvdb::CoordBBox r;
      for (int c = 0; c < 3; ++c) {
        float low = part.Points[static_cast<std::size_t>(c)];
        float high = low;
        for (std::size_t v = 0; v < part.NumPoints(); ++v) {
          low = std::min(low, part.Points[3 * v + static_cast<std::size_t>(c)]);
          high = std::max(high, part.Points[3 * v + static_cast<std::size_t>(c)]);
        }
        const int margin = static_cast<int>(std::ceil(settings.HalfWidth)) + 2;
        r.min()[c] = static_cast<openvdb::Int32>(std::floor(low / voxel)) - margin;
        r.max()[c] = static_cast<openvdb::Int32>(std::ceil(high / voxel)) + margin;
      }
      PartReach = r;
      PartBytes =
          static_cast<double>(PartShaper::EstimateBytes(settings, voxel, settings.HalfWidth));
      box.expand(r);
    }
    // Room beyond every written voxel, the first corner on a leaf's.
    box.expand(2);
    // Rounds the first corner down to a multiple of 8, for example -13 to -16. As brick edges are
    // whole leaves too, each brick then starts on a leaf's boundary.
    for (int c = 0; c < 3; ++c) {
      box.min()[c] = FloorDiv(box.min()[c], LeafVoxels) * LeafVoxels;
    }
    Box = box;
  }

  // The largest edge of the box, in voxels.
  long long LargestExtent() const { return std::max({DimOf(0), DimOf(1), DimOf(2)}); }
  // Both corners are inclusive, hence the 1; the widening comes before the subtraction so that
  // far-apart corners do not overflow 32 bits.
  long long DimOf(int axis) const {
    return static_cast<long long>(Box.max()[axis]) - Box.min()[axis] + 1;
  }

  // The bricks of edge voxels the box is cut into, without cutting it.
  double BricksFor(int edge) const {
    // Counted in floating point, so that a tiny edge in a huge box gives a large number to refuse
    // rather than an integer overflow.
    double count = 1.0;
    for (int c = 0; c < 3; ++c) {
      count *= std::max(1.0, std::ceil(static_cast<double>(DimOf(c)) / edge));
    }
    return count;
  }
  // The bytes of every cone and the part together.
  double WholeBytes() const {
    double sum = PartBytes;
    for (const double b : Bytes) {
      sum += b;
    }
    return sum;
  }

  // Cuts the box into bricks of edge voxels; with cones, lists each brick's cones too.
  void Cut(int edge, bool listCones) {
    // Replaces any earlier cut, so the search for an edge can call this repeatedly. Listing cones
    // is left to the final cut, because the lists are the costly part.
    Edge = edge;
    for (int c = 0; c < 3; ++c) {
      Count[c] = static_cast<int>(std::max<long long>(1, (DimOf(c) + edge - 1) / edge));
    }
    const std::size_t bricks = NumBricks();
    BrickBytes.assign(bricks, 0.0);
    Cones.assign(listCones ? bricks : 0, std::vector<std::uint32_t>());
    const auto each = [&](const openvdb::CoordBBox& reach, double bytes, std::uint32_t cone) {
      int lo[3];
      int hi[3];
      for (int c = 0; c < 3; ++c) {
        // The bricks whose region, halo included, meets the reach. With edge 16, halo 5 and a
        // reach of 20 to 30 from the box's corner, lo is floor(15 / 16) = 0 and hi is floor(35 /
        // 16) = 2: brick 0 sees voxel 20 in its halo, and brick 2 sees 27 to 30.
        lo[c] = std::max(0, FloorDiv(reach.min()[c] - Halo - Box.min()[c], edge));
        hi[c] = std::min(Count[c] - 1, FloorDiv(reach.max()[c] + Halo - Box.min()[c], edge));
      }
      const double volume = static_cast<double>(reach.volume());
      for (int i = lo[0]; i <= hi[0]; ++i) {
        for (int j = lo[1]; j <= hi[1]; ++j) {
          for (int k = lo[2]; k <= hi[2]; ++k) {
            const std::size_t b = Index(i, j, k);
            openvdb::CoordBBox overlap = Region(b);
            overlap.intersect(reach);
            // Spreads the bytes evenly over the reach's box and charges the brick for the share in
            // its region. Halos overlap, so the bricks together can be charged more than
            // WholeBytes.
            BrickBytes[b] += bytes * static_cast<double>(overlap.volume()) / volume;
            if (listCones && cone != UINT32_MAX) {
              Cones[b].push_back(cone);
            }
          }
        }
      }
    };
    for (std::size_t c = 0; c < Reaches.size(); ++c) {
      each(Reaches[c], Bytes[c], static_cast<std::uint32_t>(c));
    }
    if (PartBytes > 0.0) {
      // UINT32_MAX stands for the part, which adds to the bytes but is not listed among the cones.
      each(PartReach, PartBytes, UINT32_MAX);
    }
  }

  std::size_t NumBricks() const {
    return static_cast<std::size_t>(Count[0]) * static_cast<std::size_t>(Count[1]) *
           static_cast<std::size_t>(Count[2]);
  }
  double LargestBrickBytes() const {
    return BrickBytes.empty() ? 0.0 : *std::max_element(BrickBytes.begin(), BrickBytes.end());
  }
  // The last axis runs fastest, and Own undoes this: with counts 2, 3, 4, brick (1, 2, 3) has
  // index (1 * 3 + 2) * 4 + 3 = 23, and 23 gives back k = 23 % 4 = 3, j = 5 % 3 = 2 and i = 5 / 3
  // = 1.
  std::size_t Index(int i, int j, int k) const {
    return (static_cast<std::size_t>(i) * static_cast<std::size_t>(Count[1]) +
            static_cast<std::size_t>(j)) *
               static_cast<std::size_t>(Count[2]) +
           static_cast<std::size_t>(k);
  }
  // The voxels brick b owns: the cells whose first corner lies in it.
  openvdb::CoordBBox Own(std::size_t b) const {
    const int k = static_cast<int>(b % static_cast<std::size_t>(Count[2]));
    const int j = static_cast<int>(b / static_cast<std::size_t>(Count[2]) %
                                   static_cast<std::size_t>(Count[1]));
    const int i = static_cast<int>(b / static_cast<std::size_t>(Count[2]) /
                                   static_cast<std::size_t>(Count[1]));
    const openvdb::Coord first = Box.min() + openvdb::Coord(i * Edge, j * Edge, k * Edge);
    // The box is inclusive, so the last voxel is Edge - 1 beyond the first and neighbouring bricks
    // do not overlap.
    return openvdb::CoordBBox(first, first + openvdb::Coord(Edge - 1));
  }
  // The voxels brick b's field holds: its own and the halo around them.
  openvdb::CoordBBox Region(std::size_t b) const {
    openvdb::CoordBBox region = Own(b);
    region.expand(Halo);
    return region;
  }
  bool HasPart(std::size_t b) const { return PartBytes > 0.0 && Region(b).hasOverlap(PartReach); }
  const std::vector<std::uint32_t>& ConesOf(std::size_t b) const { return Cones[b]; }
  // The cones whose band reaches region.
  std::vector<std::uint32_t> ConesReaching(const openvdb::CoordBBox& region) const {
    // Tests each cone against an arbitrary box. The lists from Cut fit the plan's own bricks
    // alone, so the shifted bricks of Rejoiner need this instead.
    std::vector<std::uint32_t> found;
    for (std::size_t c = 0; c < Reaches.size(); ++c) {
      if (Reaches[c].hasOverlap(region)) {
        found.push_back(static_cast<std::uint32_t>(c));
      }
    }
    return found;
  }
  bool PartReaches(const openvdb::CoordBBox& region) const {
    return PartBytes > 0.0 && region.hasOverlap(PartReach);
  }
  // The bricks' first corner.
  const openvdb::Coord& First() const { return Box.min(); }
  int CountOf(int axis) const { return Count[axis]; }

  int Edge = 0;

private:
  int Halo;
  openvdb::CoordBBox Box;
  std::vector<openvdb::CoordBBox> Reaches;
  std::vector<double> Bytes;
  openvdb::CoordBBox PartReach;
  // Zero also means that there is no part, in which case PartReach is not consulted.
  double PartBytes = 0.0;
  int Count[3] = {1, 1, 1};
  std::vector<double> BrickBytes;
  std::vector<std::vector<std::uint32_t>> Cones;
};

std::uint64_t ActiveVoxelsWithin(const openvdb::FloatGrid& grid, const openvdb::CoordBBox& own) {
  std::uint64_t count = 0;
  for (auto leaf = grid.tree().cbeginLeaf(); leaf; ++leaf) {
    const openvdb::CoordBBox box = leaf->getNodeBoundingBox();
    // A leaf wholly inside is counted at once; one that straddles the boundary is tested voxel by
    // voxel.
    if (own.isInside(box)) {
      count += leaf->onVoxelCount();
    } else if (own.hasOverlap(box)) {
      for (auto value = leaf->cbeginValueOn(); value; ++value) {
        count += own.isInside(value.getCoord()) ? 1 : 0;
      }
    }
  }
  return count;
}

// Everything one brick does: its field, its share of the surface, fitted and decimated.
class BrickMesher {
public:
  // With rejoined set, the pieces' borders are decimated again afterwards (see Rejoiner), which
  // fits and measures every triangle then.
  BrickMesher(const Plan& plan, const std::vector<RoundCone>& cones, const PartShaper::Fields& part,
              const MeshSettings& settings, double voxel, double minVoid, bool rejoined)
      : Bricks(plan), AllCones(cones), Part(part), Settings(settings), Voxel(voxel),
        MinVoid(minVoid), Rejoined(rejoined) {}

  // Runs on several threads at once, hence const with its results in the piece alone. The order of
  // steps matters: Share needs the positions as extracted for ownership and keys, and the probe
  // and the sums need the vertices already fitted.
  Piece Mesh(std::size_t b, const std::atomic<bool>& stop) const {
    Piece piece;
    const std::vector<std::uint32_t>& coneIds = Bricks.ConesOf(b);
    if (coneIds.empty() && !Bricks.HasPart(b)) {
      return piece;
    }
    const openvdb::CoordBBox own = Bricks.Own(b);
    const openvdb::CoordBBox region = Bricks.Region(b);
    std::vector<RoundCone> cones;
    cones.reserve(coneIds.size());
    for (const std::uint32_t c : coneIds) {
      cones.push_back(AllCones[c]);
    }
    openvdb::FloatGrid::Ptr grid =
        BandRasterizer(Voxel, Settings.HalfWidth).Rasterise(cones, region, nullptr);
    // Releases the copies before extraction, where the brick needs memory for its polygons.
    cones = std::vector<RoundCone>();
    grid = PartShaper::ShapeRegion(grid, Part, region);
    piece.ActiveVoxels = ActiveVoxelsWithin(*grid, own);
    piece.FieldBytes = grid->memUsage();
    if (stop.load()) {
      return piece;
    }

    std::vector<openvdb::Vec3s> points;
    std::vector<openvdb::Vec3I> triangles;
    std::vector<openvdb::Vec4I> quads;
    openvdb::tools::volumeToMesh(*grid, points, triangles, quads, 0.0, Settings.Adaptivity, true);
    SurfaceMesh& mesh = piece.Mesh;
    Share(points, triangles, quads, own, piece);
    // The extraction's arrays cover the halo as well and are no longer needed once Share has
    // copied the brick's polygons.
    points = std::vector<openvdb::Vec3s>();
    triangles = std::vector<openvdb::Vec3I>();
    quads = std::vector<openvdb::Vec4I>();
    piece.Meshed = true;
    if (mesh.Triangles.empty()) {
      return piece;
    }
    SurfaceFit::OntoSurface(mesh.Points, *grid, Voxel);

    // Voids wholly in this brick under the smallest kept are filled before decimation.
    {
      // The minimum of -1 drops no piece, since a piece here may be part of something larger or
      // the largest of the whole. Border vertices are passed as open, so a shell that continues in
      // a neighbour waits for the sorting of the joined mesh.
      ShellSorter::Sorted sorted = ShellSorter::Sort(mesh, -1.0, MinVoid, piece.Border);
      piece.FilledVoids = sorted.FilledVoids;
      piece.FilledVoidVolume = sorted.FilledVoidVolume;
      // Border and Keys must follow the new numbering before the collapse reads Border.
      Renumber(piece, sorted.Kept);
      mesh = std::move(sorted.Mesh);
    }
    if (Settings.MaxError > 0.0 && !stop.load()) {
      const FieldProbe probe(*grid, Voxel);
      // MaxError is in voxels, so the product is a length. Border vertices are passed along
      // because neighbours have to find them again by key.
      mesh.Triangles = EdgeCollapser::Collapse(mesh.Triangles, mesh.Points, piece.Border, probe,
                                               Settings.MaxError * Voxel, Spacing(), stop);
      Compact(piece);
    }
    // When pieces are rejoined, their triangles change again, so a deviation or balance sums taken
    // here would describe triangles that no longer exist.
    if (!Rejoined) {
      piece.Deviation = SurfaceFit::LargestDeviation(mesh, *grid, Voxel);
      piece.Sums = SurfaceFit::BalanceSums(mesh, *grid, Voxel);
    }
    return piece;
  }

private:
  // A skin's flat faces decimate into triangles long enough to span a drain hole: they are
  // sampled every half a hole's diameter.
  double Spacing() const { return Settings.DrainHoles > 0 ? 0.5 * Settings.DrainDiameter : 0.0; }

  // The polygons brick own makes, as triangles facing out: a polygon is the brick's whose cells
  // (the voxel cubes its corners lie in) start, smallest index by axis, in own. Every brick that
  // makes a polygon computes its corners to the same bits, so each polygon is made once.
  void Share(const std::vector<openvdb::Vec3s>& points,
             const std::vector<openvdb::Vec3I>& triangles, const std::vector<openvdb::Vec4I>& quads,
             const openvdb::CoordBBox& own, Piece& piece) const {
    // The extraction winds every polygon one way; the brick's closed surface (its region's walls
    // included) tells which.
    double sixfold = 0.0;
    // Sums signed volumes over the halo's polygons as well, because the brick's own polygons alone
    // are not a closed surface and their sign would depend on the origin. A quad counts as
    // triangles abc and acd.
    for (const openvdb::Vec4I& q : quads) {
      const openvdb::Vec3d a = points[q[0]], b = points[q[1]], c = points[q[2]], d = points[q[3]];
      sixfold += a.dot(b.cross(c)) + a.dot(c.cross(d));
    }
    for (const openvdb::Vec3I& t : triangles) {
      const openvdb::Vec3d a = points[t[0]], b = points[t[1]], c = points[t[2]];
      sixfold += a.dot(b.cross(c));
    }
    const bool flip = sixfold < 0.0;
    const auto owned = [&](const openvdb::Index32* corners, int n) {
      openvdb::Coord first(std::numeric_limits<openvdb::Int32>::max());
      for (int k = 0; k < n; ++k) {
        const openvdb::Vec3s& p = points[corners[k]];
        for (int c = 0; c < 3; ++c) {
          // The smallest cell index on each axis. With voxel 0.5, corners at x = 3.9 and 4.1 lie
          // in cells 7 and 8, so the polygon belongs to the brick that owns cell 7, whichever
          // bricks also see it in their halo.
          first[c] = std::min(
              first[c], static_cast<openvdb::Int32>(std::floor(static_cast<double>(p[c]) / Voxel)));
        }
      }
      return own.isInside(first);
    };
    constexpr std::uint32_t Unused = UINT32_MAX;
    std::vector<std::uint32_t> local(points.size(), Unused);
    std::vector<bool> foreign(points.size(), false);
    SurfaceMesh& mesh = piece.Mesh;
    // Copies a vertex on its first use and returns its index in the piece, so vertices used only
    // by polygons of other bricks are left out.
    const auto vertex = [&](openvdb::Index32 v) {
      if (local[v] == Unused) {
        local[v] = static_cast<std::uint32_t>(mesh.Points.size() / 3);
        mesh.Points.insert(mesh.Points.end(), {points[v][0], points[v][1], points[v][2]});
        piece.Keys.push_back(KeyOf(points[v]));
      }
      return local[v];
    };
    const auto add = [&](openvdb::Index32 a, openvdb::Index32 b, openvdb::Index32 c) {
      if (flip) {
        std::swap(b, c);
      }
      mesh.Triangles.insert(mesh.Triangles.end(), {vertex(a), vertex(b), vertex(c)});
    };
    const auto distance2 = [&](openvdb::Index32 a, openvdb::Index32 b) {
      return (points[a] - points[b]).lengthSqr();
    };
    for (const openvdb::Vec3I& t : triangles) {
      if (owned(t.asPointer(), 3)) {
        add(t[0], t[1], t[2]);
      } else {
        // Some other brick makes this polygon, so its corners are marked as possible seam
        // vertices.
        foreign[t[0]] = foreign[t[1]] = foreign[t[2]] = true;
      }
    }
    for (const openvdb::Vec4I& q : quads) {
      if (!owned(q.asPointer(), 4)) {
        foreign[q[0]] = foreign[q[1]] = foreign[q[2]] = foreign[q[3]] = true;
      } else if (distance2(q[0], q[2]) <= distance2(q[1], q[3])) {
        add(q[0], q[1], q[2]);
        add(q[0], q[2], q[3]);
      } else {
        add(q[0], q[1], q[3]);
        add(q[1], q[2], q[3]);
      }
    }
    piece.Extracted = mesh.NumTriangles();
    piece.Border.assign(mesh.NumPoints(), false);
    for (std::size_t v = 0; v < points.size(); ++v) {
      // A border vertex is used by the brick's own polygons and by a foreign one.
      if (local[v] != Unused && foreign[v]) {
        piece.Border[local[v]] = true;
      }
    }
  }

  // The piece's per-vertex records in the order of kept (the old index of each vertex left).
  static void Renumber(Piece& piece, const std::vector<std::uint32_t>& kept) {
    // Builds new arrays instead of moving entries in place, so the order of kept does not matter.
    std::vector<bool> border(kept.size());
    std::vector<Key> keys(kept.size());
    for (std::size_t v = 0; v < kept.size(); ++v) {
      border[v] = piece.Border[kept[v]];
      keys[v] = piece.Keys[kept[v]];
    }
    piece.Border = std::move(border);
    piece.Keys = std::move(keys);
  }

  // Drops the vertices no triangle uses any more.
  static void Compact(Piece& piece) {
    SurfaceMesh& mesh = piece.Mesh;
    std::vector<std::uint32_t> renumbered(mesh.NumPoints(), UINT32_MAX);
    std::vector<std::uint32_t> kept;
    std::vector<float> points;
    // The collapsed triangles still index the old points. Each index is rewritten in place as its
    // vertex gets a number by first use, and kept then brings Border and Keys into the same order.
    for (std::uint32_t& v : mesh.Triangles) {
      if (renumbered[v] == UINT32_MAX) {
        renumbered[v] = static_cast<std::uint32_t>(kept.size());
        kept.push_back(v);
        points.insert(points.end(), &mesh.Points[3 * std::size_t{v}],
                      &mesh.Points[3 * std::size_t{v}] + 3);
      }
      v = renumbered[v];
    }
    mesh.Points = std::move(points);
    Renumber(piece, kept);
  }

  // These references are held, not copied, so the plan, cones, fields and settings must outlive
  // the mesher.
  const Plan& Bricks;
  const std::vector<RoundCone>& AllCones;
  const PartShaper::Fields& Part;
  const MeshSettings& Settings;
  double Voxel;
  double MinVoid;
  bool Rejoined;
};

// The joined mesh decimated again in bricks shifted by half a brick, so that the borders the
// first bricks kept lie inside these: each triangle goes to the brick its centre lies in, the
// vertices of triangles in two bricks stay, and each brick's field is built again from the beams
// that reach its triangles. Every triangle is measured against the field and its balance sums
// taken here.
class Rejoiner {
public:
  Rejoiner(const Plan& plan, const std::vector<RoundCone>& cones, const PartShaper::Fields& part,
           const MeshSettings& settings, double voxel, const SurfaceMesh& mesh)
      : Bricks(plan), AllCones(cones), Part(part), Settings(settings), Voxel(voxel), Whole(mesh) {
    const int edge = plan.Edge;
    for (int c = 0; c < 3; ++c) {
      // Bricks shifted half an edge back need one more per axis to cover the same box. With edge
      // 64 and a first corner at 0, the old seam at 64 lies in the middle of the shifted brick
      // from 32 to 95.
      Count[c] = plan.CountOf(c) + 1;
      First[c] = plan.First()[c] - edge / 2;
    }
    const std::size_t bricks = NumBricks();
    Owned.assign(bricks, std::vector<std::uint32_t>());
    constexpr std::uint32_t Unset = UINT32_MAX;
    // Brick numbers cannot reach the two marks: a plan has at most 2^20 bricks, and one more per
    // axis at most doubles each count, giving 2^23.
    constexpr std::uint32_t Shared = UINT32_MAX - 1;
    BrickOfVertex.assign(mesh.NumPoints(), Unset);
    for (std::size_t t = 0; t < mesh.NumTriangles(); ++t) {
      int at[3];
      for (int c = 0; c < 3; ++c) {
        double sum = 0.0;
        for (std::size_t k = 0; k < 3; ++k) {
          sum +=
              mesh.Points[3 * std::size_t{mesh.Triangles[3 * t + k]} + static_cast<std::size_t>(c)];
        }
        const auto cell = static_cast<long long>(std::floor(sum / 3.0 / voxel));
        // The clamp gives a triangle whose centre rounds to just outside the grid to the nearest
        // brick, so that none is lost.
        at[c] = std::clamp(FloorDiv(cell - First[c], edge), 0, Count[c] - 1);
      }
      const auto b = static_cast<std::uint32_t>(
          (static_cast<std::size_t>(at[0]) * static_cast<std::size_t>(Count[1]) +
           static_cast<std::size_t>(at[1])) *
              static_cast<std::size_t>(Count[2]) +
          static_cast<std::size_t>(at[2]));
      Owned[b].push_back(static_cast<std::uint32_t>(t));
      for (std::size_t k = 0; k < 3; ++k) {
        std::uint32_t& mark = BrickOfVertex[mesh.Triangles[3 * t + k]];
        // The first triangle claims the vertex for its brick and others of that brick leave it so.
        // A triangle of another brick turns it to Shared, which no later one undoes.
        mark = mark == Unset || mark == b ? b : Shared;
      }
    }
  }

  std::size_t NumBricks() const {
    return static_cast<std::size_t>(Count[0]) * static_cast<std::size_t>(Count[1]) *
           static_cast<std::size_t>(Count[2]);
  }

  Piece Mesh(std::size_t b, const std::atomic<bool>& stop) const {
    Piece piece;
    const std::vector<std::uint32_t>& owned = Owned[b];
    if (owned.empty()) {
      return piece;
    }
    piece.Meshed = true;
    SurfaceMesh& mesh = piece.Mesh;
    std::unordered_map<std::uint32_t, std::uint32_t> local;
    openvdb::CoordBBox region;
    for (const std::uint32_t t : owned) {
      for (std::size_t k = 0; k < 3; ++k) {
        const std::uint32_t v = Whole.Triangles[3 * std::size_t{t} + k];
        // The emplace leaves an existing entry alone, so found holds the earlier index for a
        // repeated vertex and the next free one for a new vertex.
        const auto found = local.emplace(v, static_cast<std::uint32_t>(piece.Global.size()));
        if (found.second) {
          piece.Global.push_back(v);
          const float* p = &Whole.Points[3 * std::size_t{v}];
          mesh.Points.insert(mesh.Points.end(), p, p + 3);
          // True for vertices marked Shared, which must stay put because another brick's triangles
          // use them, perhaps at the same time.
          piece.Border.push_back(BrickOfVertex[v] != b);
          openvdb::Coord cell;
          for (int c = 0; c < 3; ++c) {
            cell[c] = static_cast<openvdb::Int32>(std::floor(static_cast<double>(p[c]) / Voxel));
          }
          region.expand(cell);
        }
        mesh.Triangles.push_back(found.first->second);
      }
    }
    // Room for the band and for interpolation around the outermost vertices, since the field is
    // probed at and between them.
    region.expand(static_cast<int>(std::ceil(Settings.HalfWidth)) + 2);
    std::vector<RoundCone> cones;
    for (const std::uint32_t c : Bricks.ConesReaching(region)) {
      cones.push_back(AllCones[c]);
    }
    openvdb::FloatGrid::Ptr grid =
        BandRasterizer(Voxel, Settings.HalfWidth).Rasterise(cones, region, nullptr);
    cones = std::vector<RoundCone>();
    if (Bricks.PartReaches(region)) {
      grid = PartShaper::ShapeRegion(grid, Part, region);
    }
    piece.FieldBytes = grid->memUsage();
    const FieldProbe probe(*grid, Voxel);
    // Unlike BrickMesher, the unused vertices are not compacted away: the piece's points must stay
    // parallel to Global, through which triangles and sums are carried back.
    mesh.Triangles = EdgeCollapser::Collapse(mesh.Triangles, mesh.Points, piece.Border, probe,
                                             Settings.MaxError * Voxel, Spacing(), stop);
    piece.Deviation = SurfaceFit::LargestDeviation(mesh, *grid, Voxel);
    piece.Sums = SurfaceFit::BalanceSums(mesh, *grid, Voxel);
    return piece;
  }

private:
  double Spacing() const { return Settings.DrainHoles > 0 ? 0.5 * Settings.DrainDiameter : 0.0; }

  const Plan& Bricks;
  const std::vector<RoundCone>& AllCones;
  const PartShaper::Fields& Part;
  const MeshSettings& Settings;
  double Voxel;
  const SurfaceMesh& Whole;
  int Count[3] = {1, 1, 1};
  long long First[3] = {0, 0, 0};
  std::vector<std::vector<std::uint32_t>> Owned;
  std::vector<std::uint32_t> BrickOfVertex;
};

// The edges of mesh in one triangle only.
std::size_t OpenEdges(const SurfaceMesh& mesh) {
  std::vector<std::uint64_t> edges;
  edges.reserve(mesh.Triangles.size());
  for (std::size_t t = 0; t < mesh.NumTriangles(); ++t) {
    for (std::size_t k = 0; k < 3; ++k) {
      const std::uint64_t a = mesh.Triangles[3 * t + k];
      const std::uint64_t b = mesh.Triangles[3 * t + (k + 1) % 3];
      // Packs the edge with the smaller index in the high half, so 3-5 and 5-3 give the same
      // number and lie side by side after sorting.
      edges.push_back(std::min(a, b) << 32 | std::max(a, b));
    }
  }
  std::sort(edges.begin(), edges.end());
  std::size_t open = 0;
  for (std::size_t i = 0; i < edges.size();) {
    std::size_t j = i;
    while (j < edges.size() && edges[j] == edges[i]) {
      ++j;
    }
    // A run of one is an edge with a single triangle, a gap where two tiles' polygons did not
    // meet.
    open += j - i == 1 ? 1 : 0;
    i = j;
  }
  return open;
}

unsigned Threads() {
  // The smaller of the arena's and the process's limits, and at least one.
  return static_cast<unsigned>(std::max<std::size_t>(
      1, std::min<std::size_t>(
             static_cast<std::size_t>(tbb::this_task_arena::max_concurrency()),
             tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism))));
}

// Runs mesh over every brick, at most concurrency at once, on the task scheduler's threads, while
// the calling thread reports the bricks done to progress (and stops them when it is interrupted).
template <typename Mesher>
std::vector<Piece> MeshBricks(const Mesher& mesher, std::size_t bricks, unsigned concurrency,
                              LatticeProgress::Interrupter& progress) {
  // Sized before the tasks start. Each task writes the slot of its own brick, so the results need
  // no lock and come out in brick order whatever order the tasks end in.
  std::vector<Piece> pieces(bricks);
  std::atomic<bool> stop{false};
  std::atomic<std::size_t> done{0};
  std::mutex mutex;
  std::condition_variable changed;
  bool finished = false;
  std::exception_ptr failure;
  // The pipeline blocks the thread that runs it, so it gets one of its own and the caller stays
  // free to report progress and notice an interruption.
  std::thread runner([&] {
    std::size_t next = 0;
    try {
      tbb::parallel_pipeline(
          concurrency,
          tbb::make_filter<void, std::size_t>(tbb::filter_mode::serial_in_order,
                                              [&](tbb::flow_control& flow) -> std::size_t {
                                                if (next >= bricks || stop.load()) {
                                                  flow.stop();
                                                  return 0;
                                                }
                                                return next++;
                                              }) &
              tbb::make_filter<std::size_t, void>(tbb::filter_mode::parallel, [&](std::size_t b) {
                // Bricks already handed out when the stop came are skipped here.
                if (stop.load()) {
                  return;
                }
                try {
                  pieces[b] = mesher.Mesh(b, stop);
                } catch (...) {
                  const std::lock_guard<std::mutex> lock(mutex);
                  // Keeps the first failure; later ones are dropped. Setting stop ends the handing
                  // out of bricks and tells running ones to finish early.
                  if (!failure) {
                    failure = std::current_exception();
                  }
                  stop = true;
                }
                ++done;
                changed.notify_one();
              }));
    } catch (...) {
      const std::lock_guard<std::mutex> lock(mutex);
      if (!failure) {
        failure = std::current_exception();
      }
    }
    const std::lock_guard<std::mutex> lock(mutex);
    // Set under the mutex, so that the waiting thread cannot test the flag and then miss the
    // notification.
    finished = true;
    changed.notify_one();
  });
  try {
    bool over = false;
    while (!over) {
      {
        std::unique_lock<std::mutex> lock(mutex);
        // Returns when the pipeline has finished or after 100 ms. A finished brick's notification
        // does not end the wait by itself, as the predicate looks at finished alone.
        over = changed.wait_for(lock, std::chrono::milliseconds(100), [&] { return finished; });
      }
      progress.checkSteps(done.load(), bricks);
    }
  } catch (...) {
    // The runner uses this function's locals, and destroying a thread that is still joinable ends
    // the program, so it must be joined before the exception leaves.
    stop = true;
    runner.join();
    throw;
  }
  runner.join();
  if (failure) {
    // Thrown again on the calling thread, once no task can touch the pieces any more.
    std::rethrow_exception(failure);
  }
  progress.checkSteps(bricks, bricks);
  return pieces;
}

} // namespace

TiledMesher::Result TiledMesher::Mesh(const std::vector<BeamSolids::Segment>& segments,
                                      const MeshSettings& settings, double voxel,
                                      std::uint64_t limit, LatticeProgress::Interrupter& progress) {
  std::optional<LatticeProgress::ProgressStage> stage;
  stage.emplace(progress, "meshing");
  Result result;
  std::vector<RoundCone> cones;
  std::vector<double> coneBytes;
  cones.reserve(segments.size());
  coneBytes.reserve(segments.size());
  double triangles = 0.0;
  for (const BeamSolids::Segment& s : segments) {
    cones.emplace_back(s.A, s.B, s.RadiusA, s.RadiusB);
    // Two triangles per voxel face of the surface, the band's two sides over 2 * HalfWidth.
    const double field = BeamSolids::BytesOf(s, voxel, settings.HalfWidth);
    // Bytes over bytes per voxel is the band's voxel count; over the band's thickness of 2 *
    // HalfWidth it is surface faces, with two triangles to a face. At a half width of 3, 6000 band
    // voxels make 1000 faces, that is 2000 triangles.
    const double surfaceTriangles = field / LatticeMemory::BytesPerBandVoxel / settings.HalfWidth;
    triangles += surfaceTriangles;
    coneBytes.push_back(
        field + (settings.MaxError > 0.0 ? surfaceTriangles * BytesPerDecimatedTriangle : 0.0));
  }
  const double kept =
      triangles * (settings.MaxError > 0.0 ? KeptShare : 1.0) * BytesPerKeptTriangle;
  // What stays in memory however space is cut: the joined mesh and the part's fields. The search
  // for a brick size cannot reduce it.
  const double fixed =
      kept + static_cast<double>(PartShaper::EstimateBytes(settings, voxel, settings.HalfWidth));
  // With adaptivity the halo is a whole leaf, so that every leaf a tile owns merges its polygons
  // seeing the same neighbours as in the whole field.
  const int halo = settings.Adaptivity > 0.0
                       ? std::max(LeafVoxels, static_cast<int>(std::ceil(settings.HalfWidth)) + 2)
                       : static_cast<int>(std::ceil(settings.HalfWidth)) + 2;
  Plan plan(cones, coneBytes, settings, voxel, halo);
  const unsigned threads = Threads();
  const double room = static_cast<double>(limit);

  const auto refuse = [&](const std::string& what, double bytes, const std::string& advice) {
    std::ostringstream message;
    message.precision(4);
    message << "meshing at voxel size " << voxel << " " << what << " would take about "
            << MemoryText(bytes >= 1.8e19 ? UINT64_MAX : static_cast<std::uint64_t>(bytes))
            << ", more than the " << MemoryText(limit) << " allowed; " << advice;
    throw MeshError(message.str());
  };
  const bool tiled = settings.Tiled;
  // One field or tiles of a given size: there is nothing to search for, and the size either fits
  // or is refused. One field is simply a tile as wide as the largest extent.
  if (!tiled || settings.TileVoxels > 0) {
    const long long asked = tiled ? settings.TileVoxels : plan.LargestExtent();
    if (asked > (1 << 30)) {
      throw MeshError("the tiles must be at most 2^30 voxels wide");
    }
    if (plan.BricksFor(RoundUpToLeaves(asked)) > MaxTiles) {
      refuse("in tiles of " + std::to_string(RoundUpToLeaves(asked)) + " voxels", plan.WholeBytes(),
             "that is more than " + std::to_string(static_cast<long long>(MaxTiles)) +
                 " tiles: use larger ones");
    }
    plan.Cut(RoundUpToLeaves(asked), false);
    if (fixed + plan.LargestBrickBytes() > room) {
      refuse(tiled ? "in tiles of " + std::to_string(plan.Edge) + " voxels" : "as one field",
             fixed + plan.LargestBrickBytes(),
             tiled ? "use smaller tiles or raise the memory limit"
             : settings.Tiled
                 ? "a part (clip or skin) is meshed as one field: raise the memory limit"
                 : "mesh it in tiles or raise the memory limit");
    }
  } else {
    const long long extent = plan.LargestExtent();
    int previous = 0;
    bool chosen = false;
    // Tries the longest axis in k parts, from one brick towards smaller ones. An extent of 1000
    // gives edges 1000, 504, 336, 256, 200; from k = 8 on, k grows by about a quarter at a time.
    // If the fixed part alone exceeds the room, no size is tried.
    for (long long k = 1; fixed <= room; k = std::max(k + 1, k + k / 4)) {
      const int edge = RoundUpToLeaves((extent + k - 1) / k);
      if (edge < SmallestTile || plan.BricksFor(edge) > MaxTiles) {
        break;
      }
      // Different k can round to the same edge, which has already been judged.
      if (edge == previous) {
        continue;
      }
      previous = edge;
      plan.Cut(edge, false);
      const bool fits = fixed + plan.LargestBrickBytes() <= room;
      // A size that fits is still passed over while it leaves threads idle, until the edge is down
      // to ParallelTile.
      const bool busy = plan.NumBricks() >= threads || edge <= ParallelTile;
      if (fits && busy) {
        chosen = true;
        break;
      }
    }
    if (!chosen) {
      if (fixed <= room && plan.BricksFor(SmallestTile) <= MaxTiles) {
        // This cut serves just to put the estimate for the smallest tiles into the message; refuse
        // throws.
        plan.Cut(SmallestTile, false);
        refuse("even in tiles of " + std::to_string(SmallestTile) + " voxels",
               fixed + plan.LargestBrickBytes(),
               "raise the memory limit (LATTICE_MEMORY_LIMIT) or free memory");
      }
      refuse("as one field", fixed + plan.WholeBytes(),
             "and no tiling into at most " + std::to_string(static_cast<long long>(MaxTiles)) +
                 " tiles fits: raise the memory limit (LATTICE_MEMORY_LIMIT) or free memory");
    }
  }
  // The same edge again, now with the cone lists that BrickMesher reads.
  plan.Cut(plan.Edge, true);
  const double brickBytes = std::max(1.0, plan.LargestBrickBytes());
  const std::size_t bricks = plan.NumBricks();
  // How many of the largest brick fit beside the fixed part: with room 10, fixed 2 and bricks of
  // 3, floor(8 / 3) = 2 run at once and the estimate is 2 + 2 * 3 = 8. At least one runs.
  const auto fitting =
      static_cast<std::size_t>(std::max(1.0, std::floor((room - fixed) / brickBytes)));
  const auto concurrency = static_cast<unsigned>(std::min<std::size_t>({threads, bricks, fitting}));
  result.TileVoxels = static_cast<std::uint32_t>(plan.Edge);
  result.ConcurrentTiles = concurrency;
  result.EstimatedBytes = static_cast<std::uint64_t>(fixed + concurrency * brickBytes);

  // Made once and read by the bricks at the same time; ShapeRegion leaves the fields as they were.
  const PartShaper::Fields part = PartShaper::Prepare(settings, voxel, settings.HalfWidth);
  // Zero selects a default in voxels: at voxel 0.5, voids under 8 * 0.125 = 1 are filled and
  // pieces under 0.125 are dropped.
  const double minVoid =
      settings.MinVoidVolume == 0.0 ? 8.0 * voxel * voxel * voxel : settings.MinVoidVolume;
  const double minPiece =
      settings.MinPieceVolume == 0.0 ? voxel * voxel * voxel : settings.MinPieceVolume;
  // A single brick has no borders to thin, and without decimation there is nothing to redo.
  const bool rejoined = bricks > 1 && settings.MaxError > 0.0;
  // The pieces joined at the vertices they share, their balance sums added up.
  SurfaceMesh joined;
  std::vector<double> sums;
  const auto join = [&](const MeshSettings& used) {
    const BrickMesher mesher(plan, cones, part, used, voxel, minVoid, rejoined);
    std::vector<Piece> pieces = MeshBricks(mesher, bricks, concurrency, progress);
    // The totals start afresh, because join runs a second time when a seam is found.
    joined = SurfaceMesh();
    sums.clear();
    result.Tiles = 0;
    result.ActiveVoxels = 0;
    result.ExtractedTriangles = 0;
    result.FilledVoids = 0;
    result.FilledVoidVolume = 0.0;
    result.MeasuredError = 0.0;
    std::unordered_map<Key, std::uint32_t, KeyHash> shared;
    for (Piece& piece : pieces) {
      if (!piece.Meshed) {
        continue;
      }
      ++result.Tiles;
      result.ActiveVoxels += piece.ActiveVoxels;
      result.LargestTileBytes = std::max(result.LargestTileBytes, piece.FieldBytes);
      result.ExtractedTriangles += piece.Extracted;
      result.FilledVoids += piece.FilledVoids;
      result.FilledVoidVolume += piece.FilledVoidVolume;
      result.MeasuredError = std::max(result.MeasuredError, piece.Deviation);
      std::vector<std::uint32_t> global(piece.Mesh.NumPoints());
      for (std::size_t v = 0; v < global.size(); ++v) {
        std::uint32_t at = static_cast<std::uint32_t>(joined.NumPoints());
        if (piece.Border[v]) {
          // The first piece to bring a key adds the vertex; later pieces find its index and share
          // it. Vertices off the border skip the map.
          const auto found = shared.emplace(piece.Keys[v], at);
          at = found.first->second;
        }
        if (at == joined.NumPoints()) {
          // Keeps UINT32_MAX from being a vertex index, since ShellSorter uses it for a vertex not
          // yet numbered.
          if (joined.NumPoints() >= UINT32_MAX - 1) {
            throw MeshError("the mesh has more vertices than 32-bit indices can name");
          }
          joined.Points.insert(joined.Points.end(), &piece.Mesh.Points[3 * v],
                               &piece.Mesh.Points[3 * v] + 3);
          sums.insert(sums.end(), 5, 0.0);
        }
        // The bound is 5 when the brick took its sums and 0 when they were left to Rejoiner.
        // Adding, rather than assigning, gives a seam vertex the sums of both sides.
        for (std::size_t s = 0; s < piece.Sums.size() / std::max<std::size_t>(1, global.size());
             ++s) {
          sums[5 * std::size_t{at} + s] += piece.Sums[5 * v + s];
        }
        global[v] = at;
      }
      for (const std::uint32_t v : piece.Mesh.Triangles) {
        joined.Triangles.push_back(global[v]);
      }
      // Frees the piece as soon as it is joined, so the pieces and the joined mesh are not both
      // held in full.
      piece = Piece();
    }
  };
  // A part's flat faces merge into polygons that do not always meet across tiles: with a part,
  // tiles extract every voxel's polygons; without one, a seam found sends the tiles back to do
  // the same.
  MeshSettings used = settings;
  if (bricks > 1 && !settings.Part.Triangles.empty()) {
    used.Adaptivity = 0.0;
  }
  join(used);
  // Tiles that merged their flat faces differently leave edges with one triangle along the seam.
  // The whole pass is then repeated without merging.
  if (bricks > 1 && used.Adaptivity > 0.0 && OpenEdges(joined) > 0) {
    used.Adaptivity = 0.0;
    join(used);
  }
  result.Adaptivity = used.Adaptivity;
  std::vector<Piece> pieces;
  // Ends the meshing stage before the next one is opened on the same progress.
  stage.reset();

  if (rejoined) {
    const LatticeProgress::ProgressStage joining(progress, "joining the tiles");
    std::vector<std::uint32_t> triangles;
    {
      const Rejoiner rejoiner(plan, cones, part, settings, voxel, joined);
      pieces = MeshBricks(rejoiner, rejoiner.NumBricks(), concurrency, progress);
    }
    for (Piece& piece : pieces) {
      if (!piece.Meshed) {
        continue;
      }
      // Still zero from join, as bricks to be rejoined measure nothing.
      result.MeasuredError = std::max(result.MeasuredError, piece.Deviation);
      result.LargestTileBytes = std::max(result.LargestTileBytes, piece.FieldBytes);
      for (std::size_t v = 0; v < piece.Global.size(); ++v) {
        for (std::size_t s = 0; s < 5; ++s) {
          // A vertex shared by shifted bricks gets its sums from each of them, and so ends with
          // those of its full ring of triangles.
          sums[5 * std::size_t{piece.Global[v]} + s] += piece.Sums[5 * v + s];
        }
      }
      for (const std::uint32_t v : piece.Mesh.Triangles) {
        triangles.push_back(piece.Global[v]);
      }
      piece = Piece();
    }
    // Only the triangles are replaced. Points that none of them uses any more stay until the final
    // Sort, which copies just the vertices it meets.
    joined.Triangles = std::move(triangles);
  }
  // Needs the sums of all pieces added up: a seam vertex moved by one side's share would go a
  // different way.
  result.BalanceShift = SurfaceFit::Balance(joined, sums, voxel);
  sums = std::vector<double>();

  // Without open flags, shells that crossed bricks are now judged whole, and pieces are dropped
  // for the first time.
  ShellSorter::Sorted sorted = ShellSorter::Sort(joined, minPiece, minVoid);
  joined = SurfaceMesh();
  result.DroppedPieces = sorted.DroppedPieces;
  result.DroppedPieceVolume = sorted.DroppedPieceVolume;
  // Added to the bricks' own counts. Voids filled there are gone from joined, so none is counted
  // twice.
  result.FilledVoids += sorted.FilledVoids;
  result.FilledVoidVolume += sorted.FilledVoidVolume;
  result.Voids = std::move(sorted.Voids);
  result.Mesh = std::move(sorted.Mesh);
  return result;
}

} // namespace LatticeMesh
