#include "JoinedCellEnumeration.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace LatticeDesign {

namespace {

constexpr std::uint32_t NoNode = std::numeric_limits<std::uint32_t>::max();

using Position = std::array<std::int32_t, 3>;

bool InBox(const std::int64_t (&cell)[3], const std::uint32_t (&cells)[3]) {
  for (int axis = 0; axis < 3; ++axis) {
    if (cell[axis] < 0 || cell[axis] >= static_cast<std::int64_t>(cells[axis])) {
      return false;
    }
  }
  return true;
}

// The cell seen as a periodic pattern. A node at p in the cell lies at lattice coordinate
// c x D + p for the cell c; written as (c + carry) x D + residue with each residue component
// below D, the pair (c + carry, residue) names the lattice node once, whichever cell it came
// from. Those pairs are the "slots": (Cells + 1) per axis times the residues.
struct PeriodicCell {
  struct Endpoint {
    std::uint32_t Residue = 0;
    std::int32_t Carry[3] = {0, 0, 0};
  };
  struct BeamPlan {
    Endpoint Start;
    Endpoint End;
    // Translations t (in cells) for which the beam moved by t x D is a beam of the cell too,
    // and t comes first in the order that picks the one cell to emit a shared beam: the beam
    // is emitted by cell c unless cell c - t, holding the same beam, lies in the box.
    std::vector<std::array<std::int32_t, 3>> Earlier;
  };

  std::vector<Position> Residues;
  // Per residue: bit (e0 + 2 e1 + 4 e2) set where a node of the cell has that residue and
  // carry e.
  std::vector<std::uint8_t> CarryMasks;
  // Per residue: the radius of the first cell node with that residue, where the cell gives one,
  // else the corner or inner radius.
  std::vector<double> Radii;
  std::vector<BeamPlan> Beams;

  PeriodicCell(const UnitCell& cell, double cornerRadius, double innerRadius) {
    const std::int32_t d = cell.Denominator();
    std::map<Position, std::uint32_t> residueIndex;
    std::vector<Endpoint> endpoints;
    for (std::uint32_t index = 0; index < cell.Nodes().size(); ++index) {
      const UnitCell::Node& node = cell.Nodes()[index];
      Endpoint endpoint;
      Position residue{};
      for (std::size_t axis = 0; axis < 3; ++axis) {
        endpoint.Carry[axis] = node.Position[axis] == d ? 1 : 0;
        residue[axis] = node.Position[axis] - endpoint.Carry[axis] * d;
      }
      const auto entered =
          residueIndex.emplace(residue, static_cast<std::uint32_t>(Residues.size()));
      if (entered.second) {
        Residues.push_back(residue);
        CarryMasks.push_back(0);
        Radii.push_back(node.Radius ? *node.Radius
                                    : (cell.IsCorner(index) ? cornerRadius : innerRadius));
      }
      endpoint.Residue = entered.first->second;
      CarryMasks[endpoint.Residue] |= static_cast<std::uint8_t>(
          1u << (endpoint.Carry[0] + 2 * endpoint.Carry[1] + 4 * endpoint.Carry[2]));
      endpoints.push_back(endpoint);
    }

    std::set<std::pair<Position, Position>> beamSet;
    const auto key = [](const Position& a, const Position& b) { return std::minmax(a, b); };
    for (const UnitCell::Beam& beam : cell.Beams()) {
      beamSet.insert(key(cell.Nodes()[beam.Start].Position, cell.Nodes()[beam.End].Position));
    }
    for (const UnitCell::Beam& beam : cell.Beams()) {
      BeamPlan plan;
      plan.Start = endpoints[beam.Start];
      plan.End = endpoints[beam.End];
      const Position& a = cell.Nodes()[beam.Start].Position;
      const Position& b = cell.Nodes()[beam.End].Position;
      for (std::int32_t tz = -1; tz <= 1; ++tz) {
        for (std::int32_t ty = -1; ty <= 1; ++ty) {
          for (std::int32_t tx = -1; tx <= 1; ++tx) {
            const std::array<std::int32_t, 3> t{tx, ty, tz};
            // Only translations whose first non-zero component is positive.
            const auto first =
                std::find_if(t.begin(), t.end(), [](std::int32_t v) { return v != 0; });
            if (first == t.end() || *first < 0) {
              continue;
            }
            Position movedA{};
            Position movedB{};
            for (std::size_t axis = 0; axis < 3; ++axis) {
              movedA[axis] = a[axis] + t[axis] * d;
              movedB[axis] = b[axis] + t[axis] * d;
            }
            if (beamSet.count(key(movedA, movedB)) > 0) {
              plan.Earlier.push_back(t);
            }
          }
        }
      }
      Beams.push_back(std::move(plan));
    }
  }

  // Whether slot (c, residue) is a node of the block: some cell in the box holds a node with
  // that residue and carry e, at c - e.
  bool SlotExists(const std::int64_t (&c)[3], std::uint32_t residue,
                  const std::uint32_t (&cells)[3]) const {
    for (std::uint32_t e = 0; e < 8; ++e) {
      if ((CarryMasks[residue] >> e) & 1u) {
        const std::int64_t source[3] = {c[0] - (e & 1), c[1] - ((e >> 1) & 1),
                                        c[2] - ((e >> 2) & 1)};
        if (InBox(source, cells)) {
          return true;
        }
      }
    }
    return false;
  }

  // Whether cell c emits the beam: no cell before it in the box holds the same beam.
  static bool Emits(const BeamPlan& plan, const std::int64_t (&c)[3],
                    const std::uint32_t (&cells)[3]) {
    for (const auto& t : plan.Earlier) {
      const std::int64_t other[3] = {c[0] - t[0], c[1] - t[1], c[2] - t[2]};
      if (InBox(other, cells)) {
        return false;
      }
    }
    return true;
  }
};

// The values along one axis whose answers stand for all others, with how many each stands for:
// the ends and one value inside, where both SlotExists and Emits depend on the coordinate only
// through whether it is 0, the last, or between.
std::vector<std::pair<std::int64_t, std::uint64_t>> Representatives(std::uint64_t last) {
  std::vector<std::pair<std::int64_t, std::uint64_t>> values{{0, 1}};
  if (last >= 2) {
    values.emplace_back(1, last - 1);
  }
  if (last >= 1) {
    values.emplace_back(static_cast<std::int64_t>(last), 1);
  }
  return values;
}

} // namespace

struct JoinedCellEnumeration::Pattern : PeriodicCell {
  using PeriodicCell::PeriodicCell;
};

JoinedCellEnumeration::JoinedCellEnumeration(const UnitCell& cell, double cornerRadius,
                                             double innerRadius)
    : Cell(std::make_unique<Pattern>(cell, cornerRadius, innerRadius)),
      Denominator(cell.Denominator()) {}

JoinedCellEnumeration::~JoinedCellEnumeration() = default;

JoinedCellEnumeration::Counts JoinedCellEnumeration::Count(const std::uint32_t (&cells)[3]) const {
  const PeriodicCell& periodic = *Cell;
  Counts counts;
  const std::uint32_t(&n)[3] = cells;
  for (const auto& z : Representatives(n[2])) {
    for (const auto& y : Representatives(n[1])) {
      for (const auto& x : Representatives(n[0])) {
        const std::int64_t c[3] = {x.first, y.first, z.first};
        for (std::uint32_t r = 0; r < periodic.Residues.size(); ++r) {
          if (periodic.SlotExists(c, r, n)) {
            counts.Nodes += x.second * y.second * z.second;
          }
        }
      }
    }
  }
  for (const auto& z : Representatives(n[2] - 1)) {
    for (const auto& y : Representatives(n[1] - 1)) {
      for (const auto& x : Representatives(n[0] - 1)) {
        const std::int64_t c[3] = {x.first, y.first, z.first};
        for (const PeriodicCell::BeamPlan& plan : periodic.Beams) {
          if (PeriodicCell::Emits(plan, c, n)) {
            counts.Beams += x.second * y.second * z.second;
          }
        }
      }
    }
  }
  const std::uint64_t slots = (std::uint64_t{n[0]} + 1) * (std::uint64_t{n[1]} + 1) *
                              (std::uint64_t{n[2]} + 1) * periodic.Residues.size();
  counts.ScratchBytes = slots * sizeof(std::uint32_t);
  return counts;
}

void JoinedCellEnumeration::Enumerate(
    const std::uint32_t (&cells)[3],
    const std::function<void(std::uint32_t node, const Steps& steps)>& node,
    const std::function<void(std::uint32_t start, std::uint32_t end, double startRadius,
                             double endRadius)>& beam,
    const ProgressCallback& progress) const {
  const PeriodicCell& periodic = *Cell;
  const std::uint32_t(&n)[3] = cells;
  const std::uint64_t residues = periodic.Residues.size();
  const std::uint64_t rowSlots = (std::uint64_t{n[0]} + 1) * residues;
  const std::uint64_t layerSlots = rowSlots * (std::uint64_t{n[1]} + 1);
  const auto slotOf = [&](std::int64_t x, std::int64_t y, std::int64_t z) {
    return static_cast<std::uint64_t>(z) * layerSlots + static_cast<std::uint64_t>(y) * rowSlots +
           static_cast<std::uint64_t>(x) * residues;
  };
  const std::uint64_t work = (std::uint64_t{n[2]} + 1) + n[2];

  std::vector<std::uint32_t> ids(layerSlots * (std::uint64_t{n[2]} + 1), NoNode);
  std::uint32_t nextNode = 0;
  for (std::int64_t z = 0; z <= n[2]; ++z) {
    for (std::int64_t y = 0; y <= n[1]; ++y) {
      for (std::int64_t x = 0; x <= n[0]; ++x) {
        const std::int64_t c[3] = {x, y, z};
        const std::uint64_t base = slotOf(x, y, z);
        for (std::uint32_t r = 0; r < residues; ++r) {
          if (!periodic.SlotExists(c, r, n)) {
            continue;
          }
          const Position& residue = periodic.Residues[r];
          const Steps steps{c[0] * Denominator + residue[0], c[1] * Denominator + residue[1],
                            c[2] * Denominator + residue[2]};
          node(nextNode, steps);
          ids[base + r] = nextNode++;
        }
      }
    }
    if (progress) {
      progress(static_cast<std::uint64_t>(z) + 1, work);
    }
  }

  for (std::int64_t z = 0; z < n[2]; ++z) {
    for (std::int64_t y = 0; y < n[1]; ++y) {
      for (std::int64_t x = 0; x < n[0]; ++x) {
        const std::int64_t c[3] = {x, y, z};
        for (const PeriodicCell::BeamPlan& plan : periodic.Beams) {
          if (!plan.Earlier.empty() && !PeriodicCell::Emits(plan, c, n)) {
            continue;
          }
          const PeriodicCell::Endpoint& s = plan.Start;
          const PeriodicCell::Endpoint& e = plan.End;
          const std::uint32_t start =
              ids[slotOf(x + s.Carry[0], y + s.Carry[1], z + s.Carry[2]) + s.Residue];
          const std::uint32_t end =
              ids[slotOf(x + e.Carry[0], y + e.Carry[1], z + e.Carry[2]) + e.Residue];
          beam(start, end, periodic.Radii[s.Residue], periodic.Radii[e.Residue]);
        }
      }
    }
    if (progress) {
      progress(static_cast<std::uint64_t>(n[2]) + 1 + static_cast<std::uint64_t>(z) + 1, work);
    }
  }
}

} // namespace LatticeDesign
