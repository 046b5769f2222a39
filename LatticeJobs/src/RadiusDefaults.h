// The defaults of RadiusOptions, in one place for every job that takes it.
#ifndef LATTICEJOBS_RADIUSDEFAULTS_H
#define LATTICEJOBS_RADIUSDEFAULTS_H

#include "RadiusOptions.h"

#include <algorithm>
#include <array>

namespace LatticeJobs::RadiusDefaults {

inline double Shortest(const std::array<double, 3>& edges) {
  return std::min({edges[0], edges[1], edges[2]});
}
// The corner radius: the one given, else 5 % of the shortest cell edge.
inline double Corner(const RadiusOptions& radii, const std::array<double, 3>& edges) {
  return radii.Radius ? *radii.Radius : 0.05 * Shortest(edges);
}
// The inner radius: the one given, else the corner radius.
inline double Inner(const RadiusOptions& radii, const std::array<double, 3>& edges) {
  return radii.InnerRadius ? *radii.InnerRadius : Corner(radii, edges);
}
// The graded radius's clamps: the ones given, else 1 % and 50 % of the shortest cell edge.
inline double GradeMin(const RadiusOptions& radii, const std::array<double, 3>& edges) {
  return radii.GradeMin ? *radii.GradeMin : 0.01 * Shortest(edges);
}
inline double GradeMax(const RadiusOptions& radii, const std::array<double, 3>& edges) {
  return radii.GradeMax ? *radii.GradeMax : 0.5 * Shortest(edges);
}

} // namespace LatticeJobs::RadiusDefaults

#endif
