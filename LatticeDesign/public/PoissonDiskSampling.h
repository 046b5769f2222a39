// Poisson-disk sampling: random points that keep a minimum distance from each other, filling a
// box or the part of it a solid holds, the distance possibly varying over space.
//
// Two points p and q are at least min(s(p), s(q)) apart, s being the spacing at a point. The
// points grow from a first one by Bridson's method (candidates between s and 2 s around a
// point still growing, kept when far enough from every other), and regions the growth cannot
// reach (a solid in several pieces) are seeded again by darts, so the points cover the domain
// with no hole wider than about 2 s. The same seed gives the same points.
#ifndef LATTICEDESIGN_POISSONDISKSAMPLING_H
#define LATTICEDESIGN_POISSONDISKSAMPLING_H

#include "LatticeDesignExport.h"

#include <Interrupter.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace LatticeDesign {

struct PoissonDiskSettings {
  // The spacing everywhere, a positive finite number, when SpacingAt is empty.
  double Spacing = 1.0;
  // When set, the spacing at (x, y, z); it must be a positive finite number everywhere in the
  // domain. It is sampled on a grid first to find its range, and values below the smallest
  // sampled one are raised to it.
  std::function<double(double x, double y, double z)> SpacingAt;
  // The random generator's seed.
  std::uint64_t Seed = 1;
  // Candidates tried around each point before it stops growing.
  std::uint32_t Attempts = 30;
  // The most points allowed (the sampler refuses a domain that would need more).
  std::uint64_t MaxPoints = 20000000;
};

using SamplePoint = std::array<double, 3>;
using InsideFunction = std::function<bool(const SamplePoint&)>;

// The smallest and largest spacing over the domain, from a grid of samples. Throws
// DesignError naming the point where the spacing is not a positive finite number.
LATTICEDESIGN_API std::array<double, 2> PoissonSpacingRange(const SamplePoint& low,
                                                            const SamplePoint& high,
                                                            const InsideFunction& inside,
                                                            const PoissonDiskSettings& settings);
// The points inside the box from low to high where inside (when set) is true. Throws
// DesignError for a box that is empty or not finite, a spacing as PoissonSpacingRange says, and a
// domain that would need more than MaxPoints points or its search grid more memory than the
// points. Progress is reported as points placed against the expected number.
LATTICEDESIGN_API std::vector<SamplePoint>
SamplePoissonDisk(const SamplePoint& low, const SamplePoint& high, const InsideFunction& inside,
                  const PoissonDiskSettings& settings, LatticeProgress::Interrupter& progress);

} // namespace LatticeDesign

#endif
