#include "LatticeWelding.h"

#include "DesignError.h"
#include "DesignProgress.h"
#include "DisjointSets.h"
#include "LatticeNBModel.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <utility>
#include <vector>

namespace LatticeDesign {

namespace {

constexpr std::uint32_t EmptySlot = std::numeric_limits<std::uint32_t>::max();

// Grid cells are narrower than the tolerance over the square root of 3, so that any two nodes in
// one cell are closer than the tolerance: a cell's nodes are always one group, and a node is
// tested against the nodes of a neighbouring cell only while that cell's group is not yet its
// own. A dense cluster of distinct nodes then costs a few tests per node, not one per node
// already entered.
constexpr double CellsPerTolerance = 1.75;
// Cells up to this many away along an axis can hold nodes within the tolerance.
constexpr int Reach = 2;
// The grid is shifted by half a cell, so that nodes at round coordinates (multiples of the
// cell width, as lattice nodes often are) lie in the middle of their cells, not on four faces.
constexpr double GridShift = 0.5;

// A coarse grid of cells this many fine cells wide marks where any node is: a node whose
// tolerance reaches only empty coarse cells (most nodes of a lattice with nothing to weld)
// looks at no fine cell.
constexpr std::int64_t FinePerCoarse = 4;

// Past this, a grid coordinate could not be offset by the reach without overflow.
constexpr double GridLimit = 4.0e18;

struct GridKey {
  std::int64_t X = 0;
  std::int64_t Y = 0;
  std::int64_t Z = 0;
  bool operator==(const GridKey& other) const {
    return X == other.X && Y == other.Y && Z == other.Z;
  }
};

std::uint64_t HashOf(const GridKey& key) {
  std::uint64_t h = static_cast<std::uint64_t>(key.X) * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<std::uint64_t>(key.Y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
  h ^= static_cast<std::uint64_t>(key.Z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
  return h ^ (h >> 29);
}

// The grid cells that hold nodes: an open-addressed table from a cell to the last node entered
// in it, the nodes of one cell chained through Next. A cell is mixed when a node entered it
// without joining the group of those before (rounding, far from the origin, can make a cell a
// little wider than its width): its nodes are then tested one by one.
class NodeGrid {
public:
  struct Cell {
    // The last node entered in the cell, or EmptySlot.
    std::uint32_t Head = EmptySlot;
    bool Mixed = false;
  };

  explicit NodeGrid(std::size_t nodes) : Next(nodes, EmptySlot) { Allocate(1024); }

  Cell Find(const GridKey& key) const {
    for (std::size_t slot = HashOf(key) & Mask;; slot = (slot + 1) & Mask) {
      if (Heads[slot] == EmptySlot) {
        return Cell{};
      }
      if (Keys[slot] == key) {
        return Cell{Heads[slot], Mixed[slot] != 0};
      }
    }
  }
  void MarkMixed(const GridKey& key) {
    for (std::size_t slot = HashOf(key) & Mask; Heads[slot] != EmptySlot;
         slot = (slot + 1) & Mask) {
      if (Keys[slot] == key) {
        Mixed[slot] = 1;
        return;
      }
    }
  }
  void Enter(const GridKey& key, std::uint32_t node) {
    for (std::size_t slot = HashOf(key) & Mask;; slot = (slot + 1) & Mask) {
      if (Heads[slot] == EmptySlot) {
        Keys[slot] = key;
        Heads[slot] = node;
        Mixed[slot] = 0;
        // Kept at most half full.
        if (++Used * 2 > Heads.size()) {
          Grow();
        }
        return;
      }
      if (Keys[slot] == key) {
        Next[node] = Heads[slot];
        Heads[slot] = node;
        return;
      }
    }
  }
  std::uint32_t NextInCell(std::uint32_t node) const { return Next[node]; }

private:
  void Allocate(std::size_t capacity) {
    Keys.assign(capacity, GridKey{});
    Heads.assign(capacity, EmptySlot);
    Mixed.assign(capacity, 0);
    Mask = capacity - 1;
  }
  // Doubles the table; the chains through Next stay as they are.
  void Grow() {
    std::vector<GridKey> keys;
    std::vector<std::uint32_t> heads;
    std::vector<std::uint8_t> mixed;
    keys.swap(Keys);
    heads.swap(Heads);
    mixed.swap(Mixed);
    Allocate(heads.size() * 2);
    for (std::size_t old = 0; old < heads.size(); ++old) {
      if (heads[old] != EmptySlot) {
        std::size_t slot = HashOf(keys[old]) & Mask;
        while (Heads[slot] != EmptySlot) {
          slot = (slot + 1) & Mask;
        }
        Keys[slot] = keys[old];
        Heads[slot] = heads[old];
        Mixed[slot] = mixed[old];
      }
    }
  }

  std::vector<GridKey> Keys;
  std::vector<std::uint32_t> Heads;
  std::vector<std::uint8_t> Mixed;
  std::vector<std::uint32_t> Next;
  std::size_t Mask = 0;
  std::size_t Used = 0;
};

} // namespace

namespace {

WeldResult WeldWithSteps(const LatticeNBModel& lattice, double tolerance,
                         const ProgressCallback& progress) {
  if (!(tolerance >= 0.0) || !std::isfinite(tolerance)) {
    std::ostringstream text;
    text << "the weld tolerance must be a finite number of at least 0, not " << tolerance;
    throw DesignError(text.str());
  }
  WeldReport report;
  const std::uint32_t nodeCount = lattice.NumNodes();
  const std::uint64_t work = std::uint64_t{nodeCount} + lattice.NumBeams();
  // The groups, each named by its lowest node.
  DisjointSets groups(nodeCount);

  if (tolerance > 0.0) {
    const double cellWidth = tolerance / CellsPerTolerance;
    const double squaredTolerance = tolerance * tolerance;
    NodeGrid grid(nodeCount);
    NodeGrid occupied(nodeCount);
    for (std::uint32_t v = 0; v < nodeCount; ++v) {
      const auto& node = lattice[v];
      const double p[3] = {node.X, node.Y, node.Z};
      if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
        continue;
      }
      double scaled[3];
      std::int64_t cell[3];
      // The offset of the node within its cell, in cell widths, per axis.
      double within[3];
      for (int axis = 0; axis < 3; ++axis) {
        scaled[axis] = p[axis] / cellWidth + GridShift;
        if (!(std::fabs(scaled[axis]) < GridLimit)) {
          std::ostringstream text;
          text << "the weld tolerance " << tolerance << " is too small for the coordinate "
               << p[axis] << " of node " << node.Id;
          throw DesignError(text.str());
        }
        const double floor = std::floor(scaled[axis]);
        cell[axis] = static_cast<std::int64_t>(floor);
        within[axis] = scaled[axis] - floor;
      }
      // The gap along one axis between the node and the cell d away, in cell widths.
      const auto gap = [&](int axis, int d) {
        return d > 0 ? d - within[axis] : d < 0 ? within[axis] + d + 1 : 0.0;
      };
      const double reach = CellsPerTolerance * CellsPerTolerance;
      // The coarse cells the tolerance reaches: at most two along each axis.
      std::int64_t coarseLow[3];
      std::int64_t coarseHigh[3];
      for (int axis = 0; axis < 3; ++axis) {
        const double low =
            std::floor((scaled[axis] - CellsPerTolerance) / static_cast<double>(FinePerCoarse));
        const double high =
            std::floor((scaled[axis] + CellsPerTolerance) / static_cast<double>(FinePerCoarse));
        coarseLow[axis] = static_cast<std::int64_t>(low);
        coarseHigh[axis] = static_cast<std::int64_t>(high);
      }
      // A node at exactly the position of one in its cell joins that one's group and needs no
      // other test: every node near it is as near that one, and was tested against it. Stamped
      // copies are such nodes. The first few of the cell are looked at, a bounded cost.
      const GridKey own{cell[0], cell[1], cell[2]};
      std::uint32_t same = EmptySlot;
      int looked = 0;
      for (std::uint32_t other = grid.Find(own).Head; other != EmptySlot && looked < 4;
           other = grid.NextInCell(other), ++looked) {
        const auto& near = lattice[other];
        if (near.X == p[0] && near.Y == p[1] && near.Z == p[2]) {
          same = other;
          break;
        }
      }
      if (same != EmptySlot) {
        groups.Join(v, same);
        if (progress && (v & 0xFFFFu) == 0) {
          progress(v, work);
        }
        continue;
      }
      bool anyNear = false;
      for (std::int64_t cz = coarseLow[2]; cz <= coarseHigh[2] && !anyNear; ++cz) {
        for (std::int64_t cy = coarseLow[1]; cy <= coarseHigh[1] && !anyNear; ++cy) {
          for (std::int64_t cx = coarseLow[0]; cx <= coarseHigh[0] && !anyNear; ++cx) {
            anyNear = occupied.Find({cx, cy, cz}).Head != EmptySlot;
          }
        }
      }
      // A node at exactly the position of one already entered adds nothing to the search: every
      // node near it is as near that one. Stamped copies are such nodes, and then stay out of
      // the chains.
      bool repeatsPosition = false;
      for (int dz = anyNear ? -Reach : Reach + 1; dz <= Reach; ++dz) {
        const double gz = gap(2, dz) * gap(2, dz);
        for (int dy = -Reach; dy <= Reach; ++dy) {
          const double gy = gz + gap(1, dy) * gap(1, dy);
          for (int dx = -Reach; dx <= Reach; ++dx) {
            if (gy + gap(0, dx) * gap(0, dx) >= reach) {
              continue; // no point of that cell lies within the tolerance
            }
            const NodeGrid::Cell found = grid.Find({cell[0] + dx, cell[1] + dy, cell[2] + dz});
            if (found.Head == EmptySlot ||
                (!found.Mixed && groups.Find(found.Head) == groups.Find(v))) {
              continue; // empty, or all of it already in this node's group
            }
            for (std::uint32_t other = found.Head; other != EmptySlot;
                 other = grid.NextInCell(other)) {
              const auto& near = lattice[other];
              const double ex = near.X - p[0];
              const double ey = near.Y - p[1];
              const double ez = near.Z - p[2];
              const double squared = ex * ex + ey * ey + ez * ez;
              if (squared < squaredTolerance) {
                repeatsPosition = repeatsPosition || (ex == 0.0 && ey == 0.0 && ez == 0.0);
                groups.Join(v, other);
                if (!found.Mixed) {
                  break; // the cell's nodes are one group: one link joins them all
                }
              }
            }
          }
        }
      }
      if (!repeatsPosition) {
        const std::uint32_t head = grid.Find(own).Head;
        if (head != EmptySlot && groups.Find(head) != groups.Find(v)) {
          grid.MarkMixed(own);
        }
        grid.Enter(own, v);
        const auto coarse = [](std::int64_t fine) {
          return fine >= 0 ? fine / FinePerCoarse : -((-fine + FinePerCoarse - 1) / FinePerCoarse);
        };
        const GridKey wide{coarse(cell[0]), coarse(cell[1]), coarse(cell[2])};
        if (occupied.Find(wide).Head == EmptySlot) {
          occupied.Enter(wide, v);
        }
      }
      if (progress && (v & 0xFFFFu) == 0) {
        progress(v, work);
      }
    }
  }

  // Each group's first node is its root; the output numbers roots in order.
  auto welded = std::make_unique<LatticeNBModel>();
  std::vector<std::uint32_t> newId(nodeCount, EmptySlot);
  std::uint32_t nextNode = 0;
  for (std::uint32_t v = 0; v < nodeCount; ++v) {
    const std::uint32_t root = groups.Find(v);
    if (root == v) {
      const auto& node = lattice[v];
      welded->AddNode(node.X, node.Y, node.Z, nextNode);
      newId[v] = nextNode++;
    } else {
      newId[v] = newId[root];
    }
  }
  report.MergedNodes = nodeCount - nextNode;
  // The group table is no longer needed once every node has its new id.
  groups.Release();

  std::uint32_t nextBeam = 0;
  std::uint64_t done = nodeCount;
  for (auto [e, end] = lattice.GetBeams(); e != end; ++e) {
    const auto ends = lattice.GetNodes(*e);
    const auto& beam = lattice[*e];
    const std::uint32_t start = newId[ends.first];
    const std::uint32_t finish = newId[ends.second];
    if (start == finish) {
      ++report.CollapsedBeams;
    } else if (welded->AddBeam(start, finish, nextBeam, beam.StartRadius, beam.EndRadius).second) {
      ++nextBeam;
    } else {
      ++report.DuplicateBeams;
    }
    if (progress && (++done & 0xFFFFu) == 0) {
      progress(done, work);
    }
  }
  return {std::move(welded), report};
}

} // namespace

WeldResult WeldLattice(const LatticeNBModel& lattice, double tolerance,
                       LatticeProgress::Interrupter& progress) {
  return WeldWithSteps(lattice, tolerance, StepsOf(progress));
}

WeldResult WeldLattice(const LatticeNBModel& lattice, double tolerance) {
  return WeldWithSteps(lattice, tolerance, {});
}

} // namespace LatticeDesign
