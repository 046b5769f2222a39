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
constexpr double CellsPerTolerance = 4.0;

// Past this, a grid coordinate could not be offset by one without overflow in the hash.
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

// The grid cells that hold nodes: an open-addressed table from cell to the last node entered in
// it, the nodes of one cell chained through Next.
class NodeGrid {
public:
  explicit NodeGrid(std::size_t nodes) : Next(nodes, NoEntry) {
    std::size_t capacity = 16;
    while (capacity < nodes * 2) {
      capacity *= 2;
    }
    Keys.resize(capacity);
    Heads.assign(capacity, NoEntry);
    Mask = capacity - 1;
  }

  // The last node entered in the cell, or NoEntry.
  std::uint32_t Head(const GridKey& key) const {
    for (std::size_t slot = HashOf(key) & Mask;; slot = (slot + 1) & Mask) {
      if (Heads[slot] == NoEntry) {
        return NoEntry;
      }
      if (Keys[slot] == key) {
        return Heads[slot];
      }
    }
  }
  void Enter(const GridKey& key, std::uint32_t node) {
    for (std::size_t slot = HashOf(key) & Mask;; slot = (slot + 1) & Mask) {
      if (Heads[slot] == NoEntry) {
        Keys[slot] = key;
        Heads[slot] = node;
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
  std::vector<GridKey> Keys;
  std::vector<std::uint32_t> Heads;
  std::vector<std::uint32_t> Next;
  std::size_t Mask = 0;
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
        scaled[axis] = p[axis] / cellWidth;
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
      for (int dz = low[2]; dz <= high[2]; ++dz) {
        for (int dy = low[1]; dy <= high[1]; ++dy) {
          for (int dx = low[0]; dx <= high[0]; ++dx) {
            const GridKey key{cell[0] + dx, cell[1] + dy, cell[2] + dz};
            for (std::uint32_t other = grid.Head(key); other != NoEntry;
                 other = grid.NextInCell(other)) {
              const auto& near = lattice[other];
              const double ex = near.X - p[0];
              const double ey = near.Y - p[1];
              const double ez = near.Z - p[2];
              if (ex * ex + ey * ey + ez * ez < squaredTolerance) {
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
      grid.Enter(GridKey{cell[0], cell[1], cell[2]}, v);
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
