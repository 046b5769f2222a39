// The beam radii a generated or filled lattice gets: one record for both jobs, so that the
// tool's generate and fill and Python's take the same options with the same defaults.
#ifndef LATTICEJOBS_RADIUSOPTIONS_H
#define LATTICEJOBS_RADIUSOPTIONS_H

#include <optional>
#include <string>

namespace LatticeJobs {

struct RadiusOptions {
  // The radius at the cell's corner nodes; unset: 5 % of the shortest cell edge.
  std::optional<double> Radius;
  // The radius at the cell's other nodes (body and face centres); unset: Radius.
  std::optional<double> InnerRadius;
  // When set, no beam end is thinner than this afterwards.
  std::optional<double> MinRadius;
  // When not empty, the radius at every beam end as an expression (of x, y and z; a fill adds
  // d, the depth below the solid's surface). It sets every radius, so it goes with neither
  // Radius nor InnerRadius.
  std::string Grade;
  // The graded radius is clamped to these; unset: 1 % and 50 % of the shortest cell edge.
  std::optional<double> GradeMin;
  std::optional<double> GradeMax;
};

} // namespace LatticeJobs

#endif
