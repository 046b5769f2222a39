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
#include "PoissonDiskSettings.h"

#include <Interrupter.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace LatticeDesign {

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
