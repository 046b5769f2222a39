// The figures a lattice's description starts from, read off the model's own queries: counts,
// largest ids, the radius range, the box of the nodes and the connected parts.
#ifndef LATTICEJOBS_LATTICEFIGURES_H
#define LATTICEJOBS_LATTICEFIGURES_H

#include "LatticeJobsExport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class LatticeNBModel;

namespace LatticeJobs {

struct LatticeFigures {
  std::uint32_t Nodes = 0;
  std::uint32_t Beams = 0;
  std::uint32_t NodeSupId = 0;
  std::uint32_t BeamSupId = 0;
  // Whether the radius range is defined: the model keeps sentinels until a beam radius that is
  // a number comes. The box (nodes with finite coordinates, grown by the largest radius) is
  // defined when the range is and one such node exists.
  bool HasRadii = false;
  bool HasBox = false;
  // Nodes with a coordinate that is NaN or infinite, which the box leaves out.
  std::uint32_t NonFiniteNodes = 0;
  double MinRadius = 0.0;
  double MaxRadius = 0.0;
  double BoxMin[3] = {0.0, 0.0, 0.0};
  double BoxMax[3] = {0.0, 0.0, 0.0};
  int Parts = 0;
  // The node counts of the largest parts, largest first, at most LargestPartsShown of them.
  std::vector<int> LargestParts;
};

// How many of the largest parts LatticeFigures lists.
constexpr std::size_t LargestPartsShown = 5;

// The figures of the model alone, whatever its kind (a pattern lattice's pattern not included).
LATTICEJOBS_API LatticeFigures FiguresOf(const LatticeNBModel& lattice);

// "plain" or "pattern": the kind of model lattice is.
LATTICEJOBS_API std::string KindOf(const LatticeNBModel& lattice);

// "1 node", "2 nodes": the count and the noun, plural unless the count is 1.
LATTICEJOBS_API std::string Counted(long long count, const std::string& noun);

} // namespace LatticeJobs

#endif
