// What a clean removes: zero-length beams, dangling beams and small parts.
#ifndef LATTICEDESIGN_CLEANSETTINGS_H
#define LATTICEDESIGN_CLEANSETTINGS_H

#include <cstdint>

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

} // namespace LatticeDesign

#endif
