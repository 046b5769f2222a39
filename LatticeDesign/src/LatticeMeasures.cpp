/*
 * Computes the summary figures of a lattice in two passes, one over beams for lengths, valences
 * and summed strut volume, one over nodes for the bounding box. The relative density then divides
 * the volume of the beam union by the given solid volume, or by the box volume where none is
 * given.
 */
#include "LatticeMeasures.h"

#include "BeamUnionVolume.h"
#include "LatticeNBModel.h"
#include "MathConstants.h"

#include <cmath>
#include <limits>

namespace LatticeDesign {

LatticeMeasures MeasureLattice(const LatticeNBModel& lattice, std::optional<double> solidVolume) {
  LatticeMeasures measures;
  measures.Nodes = lattice.NumNodes();
  measures.Beams = lattice.NumBeams();

  std::vector<std::uint32_t> valence(lattice.NumNodes(), 0);
  double lengthSum = 0.0;
  double minLength = std::numeric_limits<double>::infinity();
  double maxLength = -std::numeric_limits<double>::infinity();
  for (auto [e, end] = lattice.GetBeams(); e != end; ++e) {
    const auto ends = lattice.GetNodes(*e);
    ++valence[ends.first];
    ++valence[ends.second];
    const auto& a = lattice[ends.first];
    const auto& b = lattice[ends.second];
    const double length = std::sqrt((a.X - b.X) * (a.X - b.X) + (a.Y - b.Y) * (a.Y - b.Y) +
                                    (a.Z - b.Z) * (a.Z - b.Z));
    const auto& beam = lattice[*e];
    // Beams with a non-finite length stay out of the length statistics, and LengthCount is the
    // divisor of the mean for that reason.
    if (std::isfinite(length)) {
      ++measures.LengthCount;
      lengthSum += length;
      minLength = length < minLength ? length : minLength;
      maxLength = length > maxLength ? length : maxLength;
    }
    const double r0 = beam.StartRadius;
    const double r1 = beam.EndRadius;
    // Volume of a truncated cone: radii 1 and 2 over length 3 give 7 Pi. Each beam is counted in
    // full, so overlaps at shared nodes are counted repeatedly here.
    measures.StrutVolume += Pi * length * (r0 * r0 + r0 * r1 + r1 * r1) / 3.0;
  }
  if (measures.LengthCount > 0) {
    measures.MinLength = minLength;
    measures.MaxLength = maxLength;
    measures.MeanLength = lengthSum / static_cast<double>(measures.LengthCount);
  } else {
    measures.MinLength = measures.MaxLength = measures.MeanLength = std::nan("");
  }
  for (std::uint32_t count : valence) {
    // Valences[k] counts the nodes with k beam ends and grows on demand: valences 1, 2, 1, 0 give
    // the table 1, 2, 1.
    if (count >= measures.Valences.size()) {
      measures.Valences.resize(std::size_t{count} + 1, 0);
    }
    ++measures.Valences[count];
  }

  bool anyNode = false;
  for (auto [v, end] = lattice.GetNodes(); v != end; ++v) {
    const auto& node = lattice[*v];
    const double p[3] = {node.X, node.Y, node.Z};
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
      continue;
    }
    for (int axis = 0; axis < 3; ++axis) {
      // The first finite node sets both bounds, whatever they held before.
      if (!anyNode || p[axis] < measures.BoxMin[axis]) {
        measures.BoxMin[axis] = p[axis];
      }
      if (!anyNode || p[axis] > measures.BoxMax[axis]) {
        measures.BoxMax[axis] = p[axis];
      }
    }
    anyNode = true;
  }
  measures.BoxVolume = (measures.BoxMax[0] - measures.BoxMin[0]) *
                       (measures.BoxMax[1] - measures.BoxMin[1]) *
                       (measures.BoxMax[2] - measures.BoxMin[2]);
  measures.AgainstSolid = solidVolume.has_value();
  measures.ReferenceVolume = solidVolume ? *solidVolume : measures.BoxVolume;
  measures.SolidVolume = MeasureBeamUnion(lattice).Volume;
  // A flat lattice measured against its own box has a reference volume of 0; the density is then
  // NaN, not a division by zero.
  measures.RelativeDensity = measures.ReferenceVolume > 0.0
                                 ? measures.SolidVolume / measures.ReferenceVolume
                                 : std::nan("");
  return measures;
}

} // namespace LatticeDesign
