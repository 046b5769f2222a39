// BeamUnionVolume: the volume of the solid a lattice stands for, the union of its beams' round
// cones (the spheres of the two end radii joined by the cone tangent to both), with the space
// where beams overlap counted once.
#ifndef LATTICEDESIGN_BEAMUNIONVOLUME_H
#define LATTICEDESIGN_BEAMUNIONVOLUME_H

#include "LatticeDesignExport.h"

#include <cstdint>

class LatticeNBModel;

namespace LatticeDesign {

// How finely the overlaps are integrated.
struct BeamUnionSettings {
  // Quadrature points per largest radius of a beam, along its axis and across it (the overlap's
  // error falls as 1 / this). At least 2.
  int PointsPerRadius = 8;
  // The most point tests the whole measure may make; beyond it the points per radius are lowered
  // (to no fewer than 2) so that large lattices take bounded time.
  std::uint64_t MaxPointTests = 400'000'000;
};

// The figures of the union.
struct BeamUnion {
  // The union's volume: Beams minus Overlap.
  double Volume = 0.0;
  // The beams' round cones' exact volumes summed (overlaps counted once per beam).
  double Beams = 0.0;
  // What the sum counts more than once, integrated numerically.
  double Overlap = 0.0;
  // The beams that take part (finite ends and radii, radius above 0).
  std::uint64_t Counted = 0;
  // The points per radius actually used (below the settings' when the work bound lowered it).
  int PointsPerRadius = 0;
};

// The union of lattice's round cones. Each cone's volume is exact; the overlap is the integral,
// over each cone, of 1 - 1/n (n: the cones holding the point) by the midpoint rule on slabs along
// the axis and equal-area rings and angles across it, taken only on the slabs that another cone
// can reach (found through a uniform grid of the cones' boxes). Memory: about 150 bytes per beam
// and at most 8 grid entries (16 bytes each) per beam.
LATTICEDESIGN_API BeamUnion MeasureBeamUnion(const LatticeNBModel& lattice,
                                             const BeamUnionSettings& settings = {});

} // namespace LatticeDesign

#endif
