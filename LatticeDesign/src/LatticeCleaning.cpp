/*
 * Builds a cleaned copy of a lattice and a report of what was dropped, leaving the input
 * untouched. Beams are first copied into flat arrays indexed by their position, and the removal
 * passes then only mark beams dead and lower node degrees. The passes run in a fixed order,
 * zero-length beams, dangling beams, stranded nodes, small parts, since each works on what the
 * earlier ones left. The survivors are finally renumbered without gaps into a new model.
 */
#include "LatticeCleaning.h"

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

constexpr std::uint32_t NoEntry = std::numeric_limits<std::uint32_t>::max();

struct Ends {
  std::uint32_t A;
  std::uint32_t B;
};

CleanResult CleanWithSteps(const LatticeNBModel& lattice, const CleanSettings& settings,
                           const ProgressCallback& progress) {
  // Written as a negation so that NaN, which fails every comparison, is refused too.
  if (!(settings.ZeroLength >= 0.0)) {
    std::ostringstream text;
    text << "the zero length must be at least 0, not " << settings.ZeroLength;
    throw DesignError(text.str());
  }
  CleanReport report;
  const std::uint32_t nodeCount = lattice.NumNodes();
  std::vector<Ends> ends;
  ends.reserve(lattice.NumBeams());
  std::vector<const LatticeNBModel::Beam<double>*> records;
  records.reserve(lattice.NumBeams());
  for (auto [e, end] = lattice.GetBeams(); e != end; ++e) {
    const auto pair = lattice.GetNodes(*e);
    ends.push_back(
        Ends{static_cast<std::uint32_t>(pair.first), static_cast<std::uint32_t>(pair.second)});
    records.push_back(&lattice[*e]);
  }
  const std::size_t beamCount = ends.size();
  std::vector<bool> alive(beamCount, true);
  std::vector<std::uint32_t> degree(nodeCount, 0);
  // Remembers which nodes had a beam at the start, so that a node left bare by the removals can be
  // told from one that was isolated in the input.
  std::vector<bool> hadBeams(nodeCount, false);
  for (const Ends& e : ends) {
    ++degree[e.A];
    ++degree[e.B];
    hadBeams[e.A] = hadBeams[e.B] = true;
  }
  // Must run once per live beam, because a second call would lower the degrees again. A beam from
  // a node to itself counted twice in that node's degree and gives both back here.
  const auto remove = [&](std::size_t beam) {
    alive[beam] = false;
    --degree[ends[beam].A];
    --degree[ends[beam].B];
  };

  if (settings.RemoveZeroLength) {
    const double limit = settings.ZeroLength * settings.ZeroLength;
    for (std::size_t beam = 0; beam < beamCount; ++beam) {
      const auto& a = lattice[ends[beam].A];
      const auto& b = lattice[ends[beam].B];
      const double dx = a.X - b.X;
      const double dy = a.Y - b.Y;
      const double dz = a.Z - b.Z;
      // Squared lengths are compared, which saves the root. The test for equal ends also catches a
      // loop whose coordinates are not finite, where the distance comparison would be false.
      if (ends[beam].A == ends[beam].B || dx * dx + dy * dy + dz * dz <= limit) {
        remove(beam);
        ++report.ZeroLengthBeams;
      }
    }
  }
  if (progress) {
    progress(beamCount / 3, beamCount);
  }

  if (settings.DanglingBeams == CleanSettings::Dangling::Once) {
    // Collected before any is removed, so every test sees the same degrees: in the chain 0-1-2-3
    // the two outer beams go and the middle one stays. A beam with two free ends is listed once.
    std::vector<std::size_t> dangling;
    for (std::size_t beam = 0; beam < beamCount; ++beam) {
      if (alive[beam] && (degree[ends[beam].A] == 1 || degree[ends[beam].B] == 1)) {
        dangling.push_back(beam);
      }
    }
    for (std::size_t beam : dangling) {
      remove(beam);
    }
    report.DanglingBeams = dangling.size();
  } else if (settings.DanglingBeams == CleanSettings::Dangling::Repeatedly) {
    // The beams at each node (both directions), then peeling from every node of degree 1.
    std::vector<std::uint64_t> first(std::size_t{nodeCount} + 1, 0);
    for (std::size_t beam = 0; beam < beamCount; ++beam) {
      if (alive[beam]) {
        ++first[ends[beam].A + 1];
        ++first[ends[beam].B + 1];
      }
    }
    // Turns the counts into offsets: the beams of node v lie from first[v] up to first[v + 1].
    // Degrees 1, 2, 1 give 0, 1, 2, 1 and then 0, 1, 3, 4.
    for (std::uint32_t v = 0; v < nodeCount; ++v) {
      first[v + 1] += first[v];
    }
    std::vector<std::uint32_t> incident(first[nodeCount]);
    // A separate set of write cursors, since the peeling below still needs the starts in first.
    std::vector<std::uint64_t> fill(first.begin(), first.end() - 1);
    for (std::size_t beam = 0; beam < beamCount; ++beam) {
      if (alive[beam]) {
        incident[fill[ends[beam].A]++] = static_cast<std::uint32_t>(beam);
        incident[fill[ends[beam].B]++] = static_cast<std::uint32_t>(beam);
      }
    }
    std::vector<std::uint32_t> tips;
    for (std::uint32_t v = 0; v < nodeCount; ++v) {
      if (degree[v] == 1) {
        tips.push_back(v);
      }
    }
    while (!tips.empty()) {
      const std::uint32_t tip = tips.back();
      tips.pop_back();
      // A tip can lose its last beam while it waits: a lone beam queues both its ends, and the
      // first one handled takes the beam.
      if (degree[tip] != 1) {
        continue;
      }
      for (std::uint64_t i = first[tip]; i < first[tip + 1]; ++i) {
        const std::uint32_t beam = incident[i];
        if (alive[beam]) {
          remove(beam);
          ++report.DanglingBeams;
          const std::uint32_t other = ends[beam].A == tip ? ends[beam].B : ends[beam].A;
          // Removing a beam may expose a new tip, so a whole chain is peeled from its end, while
          // closed rings, having no node of degree 1, remain.
          if (degree[other] == 1) {
            tips.push_back(other);
          }
          break;
        }
      }
    }
  }
  if (progress) {
    progress(2 * (beamCount / 3), beamCount);
  }

  std::vector<bool> keep(nodeCount, true);
  for (std::uint32_t v = 0; v < nodeCount; ++v) {
    if (hadBeams[v] && degree[v] == 0) {
      keep[v] = false;
      ++report.StrandedNodes;
    }
  }
  if (settings.MinPartNodes > 1) {
    // Parts are joined over live beams only, so earlier removals can split one part into several.
    DisjointSets parts(nodeCount);
    for (std::size_t beam = 0; beam < beamCount; ++beam) {
      if (alive[beam]) {
        parts.Join(ends[beam].A, ends[beam].B);
      }
    }
    std::vector<std::uint32_t> sizes(nodeCount, 0);
    for (std::uint32_t v = 0; v < nodeCount; ++v) {
      if (keep[v]) {
        ++sizes[parts.Find(v)];
      }
    }
    for (std::uint32_t v = 0; v < nodeCount; ++v) {
      if (keep[v] && sizes[parts.Find(v)] < settings.MinPartNodes) {
        keep[v] = false;
        ++report.SmallPartNodes;
        // Each part has one node that is its own root, so the part is counted once, however many
        // nodes it loses.
        if (parts.Find(v) == v) {
          ++report.SmallParts;
        }
      }
    }
    for (std::size_t beam = 0; beam < beamCount; ++beam) {
      // Testing one end is enough: both ends of a live beam are in the same part and share its
      // fate.
      if (alive[beam] && !keep[ends[beam].A]) {
        alive[beam] = false;
        ++report.SmallPartBeams;
      }
    }
  }

  auto cleaned = std::make_unique<LatticeNBModel>();
  // Kept nodes are numbered in input order: if 0, 2 and 3 stay, they become 0, 1 and 2. A live
  // beam has both ends kept, so NoEntry never reaches AddBeam.
  std::vector<std::uint32_t> newId(nodeCount, NoEntry);
  std::uint32_t nextNode = 0;
  for (std::uint32_t v = 0; v < nodeCount; ++v) {
    if (keep[v]) {
      const auto& node = lattice[v];
      cleaned->AddNode(node.X, node.Y, node.Z, nextNode);
      newId[v] = nextNode++;
    }
  }
  std::uint32_t nextBeam = 0;
  for (std::size_t beam = 0; beam < beamCount; ++beam) {
    if (alive[beam]) {
      cleaned->AddBeam(newId[ends[beam].A], newId[ends[beam].B], nextBeam++,
                       records[beam]->StartRadius, records[beam]->EndRadius);
    }
  }
  if (progress) {
    progress(beamCount, beamCount);
  }
  return {std::move(cleaned), report};
}

} // namespace

CleanResult CleanLattice(const LatticeNBModel& lattice, const CleanSettings& settings,
                         LatticeProgress::Interrupter& progress) {
  return CleanWithSteps(lattice, settings, StepsOf(progress));
}

CleanResult CleanLattice(const LatticeNBModel& lattice, const CleanSettings& settings) {
  // The empty callback makes every progress step a no-op.
  return CleanWithSteps(lattice, settings, {});
}

} // namespace LatticeDesign
