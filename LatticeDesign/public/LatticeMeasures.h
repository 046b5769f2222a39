// LatticeMeasures: the figures an engineer checks on a lattice: beam lengths, node valences,
// strut volume and relative density.
#ifndef LATTICEDESIGN_LATTICEMEASURES_H
#define LATTICEDESIGN_LATTICEMEASURES_H

#include "LatticeDesignExport.h"

#include <cstdint>
#include <optional>
#include <vector>

class LatticeNBModel;

namespace LatticeDesign {

class LATTICEDESIGN_API LatticeMeasures {
public:
  std::uint64_t Nodes = 0;
  std::uint64_t Beams = 0;
  // Over the beams whose length is a finite number (LengthCount of them); NaN when none is.
  std::uint64_t LengthCount = 0;
  double MinLength = 0.0;
  double MaxLength = 0.0;
  double MeanLength = 0.0;
  // Valences[k]: the nodes at which k beam ends meet (a beam from a node to itself counts twice).
  std::vector<std::uint64_t> Valences;
  // The sum over beams of the truncated cone between the end radii: pi L (r0^2 + r0 r1 + r1^2)
  // / 3. Where beams meet at a node their volumes overlap and the overlap is counted once per
  // beam, not subtracted, so this is above the solid's true volume.
  double StrutVolume = 0.0;
  // The solid's volume: the union of the beams' round cones, overlaps at the nodes counted once
  // (see BeamUnionVolume.h for the method and its error).
  double SolidVolume = 0.0;
  // The box of the node positions (finite ones only) and its volume, 0 when flat or empty.
  double BoxMin[3] = {0.0, 0.0, 0.0};
  double BoxMax[3] = {0.0, 0.0, 0.0};
  double BoxVolume = 0.0;
  // The volume the density is taken against: the part's (a filled solid's) when given, else the
  // node box's.
  double ReferenceVolume = 0.0;
  bool AgainstSolid = false;
  // SolidVolume / ReferenceVolume, the one relative density; NaN when the reference volume is 0.
  double RelativeDensity = 0.0;
};

// Measures the lattice; solidVolume, when given, replaces the box as the reference volume.
LATTICEDESIGN_API LatticeMeasures MeasureLattice(const LatticeNBModel& lattice,
                                                 std::optional<double> solidVolume = std::nullopt);

} // namespace LatticeDesign

#endif
