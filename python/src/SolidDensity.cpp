/*
 * Measures a lattice through the design library and passes on three figures; a partVolume that is
 * zero, negative or NaN counts as none given.
 */
#include "SolidDensity.h"

#include "LatticeMeasures.h"

#include <optional>

namespace SolidDensity {

Figures Of(const LatticeNBModel& lattice, double partVolume) {
  const LatticeDesign::LatticeMeasures measures = LatticeDesign::MeasureLattice(
      lattice, partVolume > 0.0 ? std::optional<double>(partVolume) : std::nullopt);
  return {measures.ReferenceVolume, measures.SolidVolume, measures.RelativeDensity};
}

} // namespace SolidDensity
