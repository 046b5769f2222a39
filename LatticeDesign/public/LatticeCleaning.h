// Lattice cleaning: removes what a printable lattice should not have: beams of no length, beams
// that end in the air, and small loose parts.
#ifndef LATTICEDESIGN_LATTICECLEANING_H
#define LATTICEDESIGN_LATTICECLEANING_H

#include "DesignProgress.h"
#include "LatticeDesignExport.h"

#include <cstdint>
#include <memory>

class LatticeNBModel;

namespace LatticeDesign {

struct CleanSettings {
  // Which dangling beams go: those with an end that no other beam meets.
  enum class Dangling {
    // None.
    Keep,
    // Those dangling in the input (after the zero-length ones are gone), all at once.
    Once,
    // Again and again until none is left: whole chains and trees hanging from the rest go,
    // down to the cycles.
    Repeatedly
  };

  // Removes beams no longer than ZeroLength (a beam from a node to itself always qualifies).
  bool RemoveZeroLength = true;
  double ZeroLength = 0.0;
  Dangling DanglingBeams = Dangling::Keep;
  // Removes, last, every connected part with fewer nodes than this (0 and 1 remove none).
  std::uint32_t MinPartNodes = 0;
};

// What a clean removed.
struct CleanReport {
  std::uint64_t ZeroLengthBeams = 0;
  std::uint64_t DanglingBeams = 0;
  // Nodes left without beams by the two removals above; nodes that had no beam in the input
  // stay unless their part is too small.
  std::uint64_t StrandedNodes = 0;
  // Parts removed for their size, and the nodes and beams they held.
  std::uint64_t SmallParts = 0;
  std::uint64_t SmallPartNodes = 0;
  std::uint64_t SmallPartBeams = 0;
};

// A cleaned lattice and what cleaning removed.
struct CleanResult {
  std::unique_ptr<LatticeNBModel> Lattice;
  CleanReport Report;
};

// A new lattice without what settings remove. The nodes and beams that stay keep their
// order, positions and end radii and are numbered again from 0. Throws DesignError when
// ZeroLength is negative or NaN. Progress counts beams.
LATTICEDESIGN_API CleanResult CleanLattice(const LatticeNBModel& lattice,
                                           const CleanSettings& settings,
                                           const ProgressCallback& progress = {});

} // namespace LatticeDesign

#endif
