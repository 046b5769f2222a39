#include "SolidFilling.h"

#include "BlockGeneration.h"
#include "DesignError.h"
#include "DisjointSets.h"
#include "FillFrame.h"
#include "FillResult.h"
#include "FillSides.h"
#include "FillTrimmer.h"
#include "JoinedCellEnumeration.h"
#include "LatticeNBModel.h"
#include "MemoryCosts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace LatticeDesign {

namespace {

using Point = MeshSolid::Point;
using Lattice = std::array<std::int64_t, 3>;

constexpr std::uint64_t ModelNodeBytes = LatticeMemory::BytesPerNode;
constexpr std::uint64_t ModelBeamBytes = LatticeMemory::BytesPerBeam;

using Side = FillSides::Side;

std::uint64_t Pack(const Lattice& g) {
  return static_cast<std::uint64_t>(g[0]) | static_cast<std::uint64_t>(g[1]) << 21 |
         static_cast<std::uint64_t>(g[2]) << 42;
}

Lattice Unpack(std::uint64_t key) {
  constexpr std::uint64_t mask = (std::uint64_t{1} << 21) - 1;
  return {static_cast<std::int64_t>(key & mask), static_cast<std::int64_t>((key >> 21) & mask),
          static_cast<std::int64_t>(key >> 42)};
}

using Frame = FillFrame;

// A beam by the packed lattice coordinates of its ends, the smaller first.
using BeamKey = std::pair<std::uint64_t, std::uint64_t>;
struct BeamKeyHash {
  std::size_t operator()(const BeamKey& key) const {
    return static_cast<std::size_t>(key.first * 0x9E3779B97F4A7C15ull ^
                                    (key.second + 0x632BE59BD9B4E019ull + (key.first << 6)));
  }
};

// Fills the box block by block.
class Filler {
public:
  Filler(const UnitCell& cell, const MeshSolid& solid, const FillSettings& settings)
      : Solid(solid), Settings(settings), Box(cell, solid, settings),
        Cells(cell, settings.NodeRadius ? 1.0 : settings.CornerRadius,
              settings.NodeRadius ? 1.0 : settings.InnerRadius),
        Sides(solid, Box), Result(settings.LargestPartOnly), Trimmer(Sides, settings, Result) {}

  FilledSolid Run(const ProgressCallback& progress) {
    const Lattice size = Box.BlockCells();
    Lattice blocks{};
    for (std::size_t axis = 0; axis < 3; ++axis) {
      blocks[axis] = (Box.Cells[axis] + size[axis] - 1) / size[axis];
    }
    const auto total = static_cast<std::uint64_t>(blocks[0] * blocks[1] * blocks[2]);
    Progress = Steps(progress, total * StepsPerBlock);
    std::uint64_t done = 0;
    for (std::int64_t bz = 0; bz < blocks[2]; ++bz) {
      for (std::int64_t by = 0; by < blocks[1]; ++by) {
        for (std::int64_t bx = 0; bx < blocks[0]; ++bx) {
          const Lattice first{bx * size[0], by * size[1], bz * size[2]};
          const Lattice count{std::min(size[0], Box.Cells[0] - first[0]),
                              std::min(size[1], Box.Cells[1] - first[1]),
                              std::min(size[2], Box.Cells[2] - first[2])};
          Progress.Block = done;
          if (!Sides.BlockIsOutside(first, count)) {
            FillBlock(first, count);
          }
          Progress.Report(++done * StepsPerBlock);
        }
      }
      // Only the plane on top of this layer of blocks is shared with what comes next.
      const std::int64_t top = std::min(Box.Cells[2], (bz + 1) * size[2]) * Box.Steps;
      for (auto entry = Shared.begin(); entry != Shared.end();) {
        entry = Unpack(entry->first)[2] < top ? Shared.erase(entry) : std::next(entry);
      }
      for (auto entry = SharedBeams.begin(); entry != SharedBeams.end();) {
        const bool below = std::min(Unpack(entry->first)[2], Unpack(entry->second)[2]) < top;
        entry = below ? SharedBeams.erase(entry) : std::next(entry);
      }
    }
    FillResult::Finished finished = Result.Finish();
    std::unique_ptr<LatticeNBModel> lattice = std::move(finished.Lattice);
    if (lattice->NumBeams() == 0) {
      std::ostringstream text;
      text << "no beam of the lattice lies inside the solid: it falls between the beams of cells "
           << Box.Size[0] << " x " << Box.Size[1] << " x " << Box.Size[2]
           << " (use smaller cells, or move the origin)";
      throw DesignError(text.str());
    }
    if (Settings.MinRadius) {
      lattice->SetMinRadius(*Settings.MinRadius);
    }
    FilledSolid filled;
    filled.DroppedParts = finished.DroppedParts;
    filled.DroppedNodes = finished.DroppedNodes;
    filled.DroppedBeams = finished.DroppedBeams;
    filled.Lattice = std::move(lattice);
    return filled;
  }

private:
  // Each block's work is reported in this many steps: its nodes' surface queries take the first
  // quarter, its beams' crossings the second and third, the inside tests and the trimming the
  // last.
  static constexpr std::uint64_t StepsPerBlock = 1024;

  // Reports the steps done, calling back only when the thousandth of the whole moves on.
  struct Steps {
    Steps() = default;
    Steps(const ProgressCallback& callback, std::uint64_t total)
        : Callback(&callback), Total(total) {}
    // Within the current block: item of items through the phase [from, to) of its steps.
    void Within(std::uint64_t from, std::uint64_t to, std::uint64_t item, std::uint64_t items) {
      Report(Block * StepsPerBlock + from + (to - from) * item / std::max<std::uint64_t>(1, items));
    }
    void Report(std::uint64_t done) {
      if (Callback == nullptr || !*Callback || Total == 0) {
        return;
      }
      const std::uint64_t thousandths = done * 1000 / Total;
      if (thousandths != Shown || done == Total) {
        Shown = thousandths;
        (*Callback)(done, Total);
      }
    }
    const ProgressCallback* Callback = nullptr;
    std::uint64_t Total = 0;
    std::uint64_t Block = 0;
    std::uint64_t Shown = 0;
  };

  // Generates the cells from first, count of them along each axis, and keeps what lies inside.
  void FillBlock(const Lattice& first, const Lattice& count) {
    Lattice low{};
    Lattice high{};
    std::uint32_t blockCells[3];
    for (std::size_t axis = 0; axis < 3; ++axis) {
      low[axis] = first[axis] * Box.Steps;
      high[axis] = (first[axis] + count[axis]) * Box.Steps;
      blockCells[axis] = static_cast<std::uint32_t>(count[axis]);
    }
    // The block's nodes in the box's lattice coordinates and its beams, as the joined generator
    // enumerates them.
    struct GeneratedBeam {
      std::uint32_t Start;
      std::uint32_t End;
      double StartRadius;
      double EndRadius;
    };
    std::vector<Lattice> coordinates;
    std::vector<GeneratedBeam> generated;
    Cells.Enumerate(
        blockCells,
        [&](std::uint32_t, const JoinedCellEnumeration::Steps& steps) {
          coordinates.push_back({steps[0] + low[0], steps[1] + low[1], steps[2] + low[2]});
        },
        [&](std::uint32_t start, std::uint32_t end, double startRadius, double endRadius) {
          generated.push_back(GeneratedBeam{start, end, startRadius, endRadius});
        });
    // Nodes on the block's faces, and beams lying in one of them, may belong to other blocks.
    const auto onFace = [&](const Lattice& g, std::size_t axis) {
      return g[axis] == low[axis] || g[axis] == high[axis];
    };
    const auto onAnyFace = [&](const Lattice& g) {
      return onFace(g, 0) || onFace(g, 1) || onFace(g, 2);
    };
    const auto nodeCount = static_cast<std::uint32_t>(coordinates.size());
    std::vector<Point> world(nodeCount);
    std::vector<Side> side(nodeCount, Side::Outside);
    std::vector<std::uint32_t> resultId(nodeCount, NoNode);
    // Nodes joined by beams that meet no surface: one side of it, so one ray answers for all.
    DisjointSets joined(nodeCount);
    const auto find = [&joined](std::uint32_t v) { return joined.Find(v); };

    // Cells that no triangle comes near: nodes and beams in them need no query. The block's
    // cells and one more on every side, for the nodes on its faces.
    Lattice clearLow{};
    Lattice clearEnd{};
    for (std::size_t axis = 0; axis < 3; ++axis) {
      clearLow[axis] = std::max<std::int64_t>(0, first[axis] - 1);
      clearEnd[axis] = std::min(Box.Cells[axis], first[axis] + count[axis] + 1);
    }
    const std::int64_t sx = clearEnd[0] - clearLow[0];
    const std::int64_t sy = clearEnd[1] - clearLow[1];
    std::vector<std::uint8_t> clear(
        static_cast<std::size_t>(sx * sy * (clearEnd[2] - clearLow[2])));
    for (std::int64_t cz = clearLow[2]; cz < clearEnd[2]; ++cz) {
      for (std::int64_t cy = clearLow[1]; cy < clearEnd[1]; ++cy) {
        for (std::int64_t cx = clearLow[0]; cx < clearEnd[0]; ++cx) {
          clear[static_cast<std::size_t>(((cz - clearLow[2]) * sy + (cy - clearLow[1])) * sx +
                                         (cx - clearLow[0]))] =
              Sides.CellIsClear({cx, cy, cz}) ? 1 : 0;
        }
      }
    }
    // Whether cell c (lattice cell indices) lies in the box and is clear.
    const auto clearCell = [&](const Lattice& c) {
      for (std::size_t axis = 0; axis < 3; ++axis) {
        if (c[axis] < clearLow[axis] || c[axis] >= clearEnd[axis]) {
          return false;
        }
      }
      return clear[static_cast<std::size_t>(
                 ((c[2] - clearLow[2]) * sy + (c[1] - clearLow[1])) * sx + (c[0] - clearLow[0]))] !=
             0;
    };
    // A node is clear of the surface when every cell it belongs to is: two along an axis where
    // it lies on a cell boundary, one elsewhere. Nodes on the box's faces are never clear.
    const auto nodeIsClear = [&](const Lattice& g) {
      std::int64_t lowest[3];
      std::int64_t span[3];
      for (std::size_t axis = 0; axis < 3; ++axis) {
        const bool boundary = g[axis] % Box.Steps == 0;
        lowest[axis] = g[axis] / Box.Steps - (boundary ? 1 : 0);
        span[axis] = boundary ? 2 : 1;
      }
      for (std::int64_t dz = 0; dz < span[2]; ++dz) {
        for (std::int64_t dy = 0; dy < span[1]; ++dy) {
          for (std::int64_t dx = 0; dx < span[0]; ++dx) {
            if (!clearCell({lowest[0] + dx, lowest[1] + dy, lowest[2] + dz})) {
              return false;
            }
          }
        }
      }
      return true;
    };

    for (std::uint32_t v = 0; v < nodeCount; ++v) {
      Progress.Within(0, StepsPerBlock / 4, v, nodeCount);
      world[v] = Box.World(coordinates[v]);
      if (!nodeIsClear(coordinates[v]) && Solid.Near(world[v], Box.Tolerance)) {
        side[v] = Side::Surface;
      }
      if (onAnyFace(coordinates[v])) {
        const auto found = Shared.find(Pack(coordinates[v]));
        if (found != Shared.end()) {
          resultId[v] = found->second;
        }
      }
    }

    // The beams, their crossings with the surface, and which of them another block has had.
    struct BlockBeam {
      std::uint32_t Start;
      std::uint32_t End;
      double StartRadius;
      double EndRadius;
      std::uint32_t FirstCrossing;
      std::uint32_t CrossingCount;
    };
    std::vector<BlockBeam> beams;
    beams.reserve(generated.size());
    std::vector<double> crossings;
    for (const GeneratedBeam& record : generated) {
      Progress.Within(StepsPerBlock / 4, 3 * StepsPerBlock / 4,
                      static_cast<std::uint64_t>(&record - generated.data()), generated.size());
      const std::uint32_t a = record.Start;
      const std::uint32_t b = record.End;
      const BeamKey pair = PairKey(coordinates[a], coordinates[b]);
      bool inFace = false;
      for (std::size_t axis = 0; axis < 3; ++axis) {
        inFace = inFace ||
                 (onFace(coordinates[a], axis) && coordinates[a][axis] == coordinates[b][axis]);
      }
      if (inFace && !SharedBeams.insert(pair).second) {
        continue; // generated and trimmed with a neighbouring block
      }
      // The cell that holds the beam: the one at its smaller coordinates.
      Lattice holder{};
      for (std::size_t axis = 0; axis < 3; ++axis) {
        holder[axis] = std::min(coordinates[a][axis], coordinates[b][axis]) / Box.Steps;
      }
      const std::vector<double> cut = clearCell(holder)
                                          ? std::vector<double>()
                                          : Solid.Crossings(world[a], world[b], Box.Tolerance);
      BlockBeam beam{a,
                     b,
                     record.StartRadius,
                     record.EndRadius,
                     static_cast<std::uint32_t>(crossings.size()),
                     static_cast<std::uint32_t>(cut.size())};
      crossings.insert(crossings.end(), cut.begin(), cut.end());
      beams.push_back(beam);
      if (cut.empty() && side[a] != Side::Surface && side[b] != Side::Surface) {
        // Nothing of the surface between them: both ends lie on one side.
        joined.Join(a, b);
      }
    }

    // One ray per group of nodes joined without a crossing, checked by a second member; a
    // group whose two answers differ is classified node by node.
    std::vector<std::uint32_t> firstMember(nodeCount, NoNode);
    std::vector<std::uint32_t> secondMember(nodeCount, NoNode);
    for (std::uint32_t v = 0; v < nodeCount; ++v) {
      if (side[v] == Side::Surface) {
        continue;
      }
      const std::uint32_t root = find(v);
      if (firstMember[root] == NoNode) {
        firstMember[root] = v;
      } else if (secondMember[root] == NoNode) {
        secondMember[root] = v;
      }
    }
    std::vector<std::uint8_t> groupSide(nodeCount, 0);
    constexpr std::uint8_t InsideGroup = 1;
    constexpr std::uint8_t MixedGroup = 2;
    for (std::uint32_t v = 0; v < nodeCount; ++v) {
      Progress.Within(3 * StepsPerBlock / 4, 7 * StepsPerBlock / 8, v, nodeCount);
      if (firstMember[v] == NoNode) {
        continue;
      }
      const bool inside = Solid.Inside(world[firstMember[v]]);
      if (secondMember[v] != NoNode && Solid.Inside(world[secondMember[v]]) != inside) {
        groupSide[v] = MixedGroup;
      } else {
        groupSide[v] = inside ? InsideGroup : 0;
      }
    }
    for (std::uint32_t v = 0; v < nodeCount; ++v) {
      if (side[v] == Side::Surface) {
        continue;
      }
      const std::uint8_t group = groupSide[find(v)];
      const bool inside = group == MixedGroup ? Solid.Inside(world[v]) : group == InsideGroup;
      side[v] = inside ? Side::Inside : Side::Outside;
    }

    for (const BlockBeam& beam : beams) {
      Progress.Within(7 * StepsPerBlock / 8, StepsPerBlock,
                      static_cast<std::uint64_t>(&beam - beams.data()), beams.size());
      Trimmer.Trim(beam.Start, beam.End, beam.StartRadius, beam.EndRadius,
                   crossings.data() + beam.FirstCrossing, beam.CrossingCount, world, side,
                   resultId);
    }

    for (std::uint32_t v = 0; v < nodeCount; ++v) {
      if (resultId[v] != NoNode && onAnyFace(coordinates[v])) {
        Shared.emplace(Pack(coordinates[v]), resultId[v]);
      }
    }
  }

  static BeamKey PairKey(const Lattice& a, const Lattice& b) {
    const std::uint64_t ka = Pack(a);
    const std::uint64_t kb = Pack(b);
    return {std::min(ka, kb), std::max(ka, kb)};
  }

  const MeshSolid& Solid;
  const FillSettings& Settings;
  Frame Box;
  JoinedCellEnumeration Cells;
  FillSides Sides;
  FillResult Result;
  FillTrimmer Trimmer;
  Steps Progress;
  // The kept nodes on faces between blocks, by lattice coordinate, and the beams lying in such
  // faces that a block has had: only those that blocks still to come may share.
  std::unordered_map<std::uint64_t, std::uint32_t> Shared;
  std::unordered_set<BeamKey, BeamKeyHash> SharedBeams;
};

} // namespace

FillEstimate PlanFill(const UnitCell& cell, const MeshSolid& solid, double volume,
                      const FillSettings& settings) {
  const Frame box(cell, solid, settings);
  FillEstimate estimate;
  estimate.BoxCells = static_cast<std::uint64_t>(box.Cells[0] * box.Cells[1] * box.Cells[2]);
  BlockSettings block;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    block.Cells[axis] = static_cast<std::uint32_t>(box.Cells[axis]);
    block.CellSize[axis] = box.Size[axis];
  }
  const BlockCounts whole = CountBlock(cell, block);
  estimate.BoxNodes = whole.Nodes;
  estimate.BoxBeams = whole.Beams;
  const double boxVolume =
      static_cast<double>(estimate.BoxCells) * box.Size[0] * box.Size[1] * box.Size[2];
  estimate.Share = std::clamp(volume / boxVolume, 0.0, 1.0);
  // The beams the surface cuts add to the share (their inside pieces) and a node each: counted
  // as a quarter of the kept beams on top, more than the surface of the solids tried needs.
  const double beams = static_cast<double>(whole.Beams) * estimate.Share * 1.25;
  const double nodes = static_cast<double>(whole.Nodes) * estimate.Share + 0.1 * beams;
  estimate.Beams = static_cast<std::uint64_t>(std::ceil(beams));
  estimate.Nodes = static_cast<std::uint64_t>(std::ceil(nodes));
  std::uint64_t bytes = estimate.Nodes * ModelNodeBytes + estimate.Beams * ModelBeamBytes;
  if (settings.LargestPartOnly) {
    bytes += estimate.Nodes * sizeof(Point) + estimate.Beams * 24;
  }
  // One block and its working arrays.
  const Lattice blockCells = box.BlockCells();
  const double blockShare = static_cast<double>(blockCells[0] * blockCells[1] * blockCells[2]) /
                            static_cast<double>(estimate.BoxCells);
  bytes += static_cast<std::uint64_t>(blockShare *
                                      static_cast<double>(whole.Nodes * (ModelNodeBytes + 80) +
                                                          whole.Beams * (ModelBeamBytes + 40)));
  estimate.Bytes = bytes;
  return estimate;
}

std::unique_ptr<LatticeNBModel> FillSolid(const UnitCell& cell, const MeshSolid& solid,
                                          const FillSettings& settings,
                                          LatticeProgress::Interrupter& progress) {
  return FillSolidReporting(cell, solid, settings, progress).Lattice;
}

std::unique_ptr<LatticeNBModel> FillSolid(const UnitCell& cell, const MeshSolid& solid,
                                          const FillSettings& settings) {
  return FillSolidReporting(cell, solid, settings).Lattice;
}

FilledSolid FillSolidReporting(const UnitCell& cell, const MeshSolid& solid,
                               const FillSettings& settings,
                               LatticeProgress::Interrupter& progress) {
  Filler filler(cell, solid, settings);
  return filler.Run(StepsOf(progress));
}

FilledSolid FillSolidReporting(const UnitCell& cell, const MeshSolid& solid,
                               const FillSettings& settings) {
  Filler filler(cell, solid, settings);
  return filler.Run({});
}

} // namespace LatticeDesign
