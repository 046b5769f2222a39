// Where Poisson-disk points go: their spacing or its field, the random seed, the limits.
#ifndef LATTICEDESIGN_POISSONDISKSETTINGS_H
#define LATTICEDESIGN_POISSONDISKSETTINGS_H

#include <cstdint>
#include <functional>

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

} // namespace LatticeDesign

#endif
