// The check of a lattice against a printer profile, rule by rule: its options, its result and
// the call.
//
// The rules, in full, are described in README ("Will it print"). Heights are taken along the
// build direction; the build plate lies at the lowest node.
#ifndef LATTICECHECK_LATTICECHECKER_H
#define LATTICECHECK_LATTICECHECKER_H

#include "CheckRule.h"
#include "LatticeCheckExport.h"
#include "PrinterProfile.h"
#include "SkinCheck.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class LatticeNBModel;

namespace LatticeProgress {
class Interrupter;
}

namespace LatticeCheck {

struct CheckOptions {
  // Replaces the profile's build direction when set; need not be of unit length, must not be 0.
  std::optional<std::array<double, 3>> BuildDirection;
  // Nodes at most this far (mm) above the lowest node stand on the build plate.
  double PlateTolerance = 1e-3;
  // When set, the lattice is checked inside this skinned part too (CheckSkin).
  std::optional<SkinOptions> Skin;
};

struct CheckResult {
  // The build direction used, of unit length.
  std::array<double, 3> BuildDirection{0.0, 0.0, 1.0};
  // Per beam, in the order of GetBeams: the flags of the rules it breaks (FlagOf).
  std::vector<std::uint8_t> BeamFlags;
  // Per beam: its angle to the build plate in degrees, 0 (flat) to 90 (along the direction).
  std::vector<float> BeamAngles;
  // Per beam: its thinner end's diameter as built (AsBuiltDiameter).
  std::vector<float> AsBuiltDiameters;
  // Per node, in vertex order: the flags of the rules it breaks.
  std::vector<std::uint8_t> NodeFlags;
  // Per rule: the beams (beam rules), nodes (node rules) or parts (Floating) that break it.
  std::array<std::uint64_t, RuleCount> Counts{};
  // The connected parts of the lattice.
  std::uint64_t Parts = 0;
  // The skinned part's trapped voids and drain holes, when the options gave a part.
  std::optional<SkinResult> Skin;
  // Whether no rule is broken.
  bool Passed() const {
    if (Skin && !Skin->Passed()) {
      return false;
    }
    for (const std::uint64_t count : Counts) {
      if (count != 0) {
        return false;
      }
    }
    return true;
  }
};

// The bytes CheckLattice allocates for a lattice of that size, result included.
LATTICECHECK_API std::uint64_t CheckBytes(std::uint64_t nodes, std::uint64_t beams);
// Checks every rule, and the skinned part's when options.Skin is set. Throws CheckError when the
// build direction is 0 or not finite, the tolerance is negative, or a node or radius is not finite;
// LatticeProgress::Interrupted when the interrupter asks to stop.
LATTICECHECK_API CheckResult CheckLattice(const LatticeNBModel& lattice,
                                          const PrinterProfile& profile,
                                          const CheckOptions& options,
                                          LatticeProgress::Interrupter& progress);

} // namespace LatticeCheck

#endif
