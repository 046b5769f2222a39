// A Voronoi lattice's seeds, its kind of struts and their radius or target density.
#ifndef LATTICEDESIGN_VORONOISETTINGS_H
#define LATTICEDESIGN_VORONOISETTINGS_H

#include "PoissonDiskSettings.h"

#include <optional>

namespace LatticeDesign {

struct VoronoiSettings {
  // Where the seeds go: spacing, its field, the random seed.
  PoissonDiskSettings Seeds;
  // Beams along the edges of the Delaunay tetrahedra of the seeds instead (seed to seed).
  bool Delaunay = false;
  // The radius of every beam, when no target density is given; by default 5 % of the smallest
  // spacing.
  std::optional<double> Radius;
  // When set, the relative density (below 1) the radius is solved for.
  std::optional<double> TargetDensity;
};

} // namespace LatticeDesign

#endif
