#include "LatticeWelder.h"

#include "DesignError.h"
#include "LatticeNBModel.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

namespace LatticeDesign {

namespace {

constexpr std::uint32_t NoEntry = std::numeric_limits<std::uint32_t>::max();

// Grid cells are this many tolerances wide: a node near none of its cell's faces is compared
// with its own cell alone.
constexpr double CellsPerTolerance = 8.0;
// The grid is shifted by half a cell, so that nodes at round coordinates (multiples of the
// cell width, as lattice nodes often are) lie in the middle of their cells, not on four faces.
constexpr double GridShift = 0.5;

// Past this, a grid coordinate could not be offset by one without overflow in the hash.
constexpr double GridLimit = 4.0e18;

struct GridKey {
  std::int64_t X = 0;
  std::int64_t Y = 0;
  std::int64_t Z = 0;
};

std::uint64_t HashOf(const GridKey& key) {
  std::uint64_t h = static_cast<std::uint64_t>(key.X) * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<std::uint64_t>(key.Y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
  h ^= static_cast<std::uint64_t>(key.Z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
  return h ^ (h >> 29);
}

// The grid cells that hold nodes: an open-addressed table from a cell's 64-bit hash to the last
// node entered under it, the nodes under one hash chained through Next. Two cells with the same
// hash share a chain, which costs a few distance tests and nothing else: every pair is tested
// by its distance.
class NodeGrid {
public:
  explicit NodeGrid(std::size_t nodes) : Next(nodes, NoEntry) { Allocate(1024); }

  // The last node entered under the cell's hash, or NoEntry.
  std::uint32_t Head(std::uint64_t hash) const {
    for (std::size_t slot = hash & Mask;; slot = (slot + 1) & Mask) {
      if (Heads[slot] == NoEntry) {
        return NoEntry;
      }
      if (Hashes[slot] == hash) {
        return Heads[slot];
      }
    }
  }
  void Enter(std::uint64_t hash, std::uint32_t node) {
    for (std::size_t slot = hash & Mask;; slot = (slot + 1) & Mask) {
      if (Heads[slot] == NoEntry) {
        Hashes[slot] = hash;
        Heads[slot] = node;
        // Kept at most half full; welded lattices have far fewer cells than nodes.
        if (++Used * 2 > Heads.size()) {
          Grow();
        }
        return;
      }
      if (Hashes[slot] == hash) {
        Next[node] = Heads[slot];
        Heads[slot] = node;
        return;
      }
    }
  }
  std::uint32_t NextInCell(std::uint32_t node) const { return Next[node]; }

private:
  void Allocate(std::size_t capacity) {
    Hashes.assign(capacity, 0);
    Heads.assign(capacity, NoEntry);
    Mask = capacity - 1;
  }
  // Doubles the table; the chains through Next stay as they are.
  void Grow() {
    std::vector<std::uint64_t> hashes;
    std::vector<std::uint32_t> heads;
    hashes.swap(Hashes);
    heads.swap(Heads);
    Allocate(heads.size() * 2);
    for (std::size_t old = 0; old < heads.size(); ++old) {
      if (heads[old] != NoEntry) {
        std::size_t slot = hashes[old] & Mask;
        while (Heads[slot] != NoEntry) {
          slot = (slot + 1) & Mask;
        }
        Hashes[slot] = hashes[old];
        Heads[slot] = heads[old];
      }
    }
  }

  std::vector<std::uint64_t> Hashes;
  std::vector<std::uint32_t> Heads;
  std::vector<std::uint32_t> Next;
  std::size_t Mask = 0;
  std::size_t Used = 0;
};

// Union-find whose roots are each group's lowest node.
std::uint32_t RootOf(std::vector<std::uint32_t>& parents, std::uint32_t v) {
  while (parents[v] != v) {
    parents[v] = parents[parents[v]];
    v = parents[v];
  }
  return v;
}

} // namespace

std::unique_ptr<LatticeNBModel> LatticeWelder::Weld(const LatticeNBModel& lattice, double tolerance,
                                                    Report& report,
                                                    const ProgressCallback& progress) {
  if (!(tolerance >= 0.0) || !std::isfinite(tolerance)) {
    std::ostringstream text;
    text << "the weld tolerance must be a finite number of at least 0, not " << tolerance;
    throw DesignError(text.str());
  }
  report = Report{};
  const std::uint32_t nodeCount = lattice.NumNodes();
  const std::uint64_t work = std::uint64_t{nodeCount} + lattice.NumBeams();
  std::vector<std::uint32_t> parents(nodeCount);
  for (std::uint32_t v = 0; v < nodeCount; ++v) {
    parents[v] = v;
  }

  if (tolerance > 0.0) {
    const double cellWidth = tolerance * CellsPerTolerance;
    const double squaredTolerance = tolerance * tolerance;
    NodeGrid grid(nodeCount);
    for (std::uint32_t v = 0; v < nodeCount; ++v) {
      const auto& node = lattice[v];
      const double p[3] = {node.X, node.Y, node.Z};
      if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
        continue;
      }
      double scaled[3];
      std::int64_t cell[3];
      // The neighbouring cells the tolerance reaches into, per axis: -1, 0 or +1 only.
      int low[3];
      int high[3];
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
        const double offset = (scaled[axis] - floor) * cellWidth;
        low[axis] = offset < tolerance ? -1 : 0;
        high[axis] = cellWidth - offset <= tolerance ? 1 : 0;
      }
      // A node at exactly the position of one already entered adds nothing to the search: every
      // node near it is as near that one. Stamped copies are such nodes, and then stay out of
      // the chains, which keeps them one entry long.
      bool repeatsPosition = false;
      for (int dz = low[2]; dz <= high[2]; ++dz) {
        for (int dy = low[1]; dy <= high[1]; ++dy) {
          for (int dx = low[0]; dx <= high[0]; ++dx) {
            const GridKey key{cell[0] + dx, cell[1] + dy, cell[2] + dz};
            for (std::uint32_t other = grid.Head(HashOf(key)); other != NoEntry;
                 other = grid.NextInCell(other)) {
              const auto& near = lattice[other];
              const double ex = near.X - p[0];
              const double ey = near.Y - p[1];
              const double ez = near.Z - p[2];
              const double squared = ex * ex + ey * ey + ez * ez;
              if (squared < squaredTolerance) {
                repeatsPosition = repeatsPosition || (ex == 0.0 && ey == 0.0 && ez == 0.0);
                const std::uint32_t a = RootOf(parents, v);
                const std::uint32_t b = RootOf(parents, other);
                if (a < b) {
                  parents[b] = a;
                } else if (b < a) {
                  parents[a] = b;
                }
              }
            }
          }
        }
      }
      if (!repeatsPosition) {
        grid.Enter(HashOf(GridKey{cell[0], cell[1], cell[2]}), v);
      }
      if (progress && (v & 0xFFFFu) == 0) {
        progress(v, work);
      }
    }
  }

  // Each group's first node is its root; the output numbers roots in order.
  auto welded = std::make_unique<LatticeNBModel>();
  std::vector<std::uint32_t> newId(nodeCount, NoEntry);
  std::uint32_t nextNode = 0;
  for (std::uint32_t v = 0; v < nodeCount; ++v) {
    const std::uint32_t root = RootOf(parents, v);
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
  std::vector<std::uint32_t>().swap(parents);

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
  return welded;
}

} // namespace LatticeDesign
