// What an output format can hold, checked over a whole lattice before anything is written, so
// that a file written is always one its readers (the import among them) accept.
#ifndef LATTICEJOBS_LATTICEFORMATCHECK_H
#define LATTICEJOBS_LATTICEFORMATCHECK_H

#include "LatticeJobsExport.h"

#include <string>

class LatticeNBModel;

namespace LatticeFormatCheck {

// The bounds of one format.
struct Limits {
  // The format's name in messages: "3MF", "VTK", "SVG".
  const char* Format;
  // The largest coordinate magnitude the format holds.
  double LargestCoordinate;
  // Whether radii must be above zero (else only finite).
  bool PositiveRadii;
  // The largest radius the format holds.
  double LargestRadius;
  // Radii below this come out as 0; 0 where the format keeps every digit.
  double SmallestRadius;
};

// 3MF through lib3mf: positions are floats of at most a billion, written with six decimals.
LATTICEJOBS_API extern const Limits ThreeMf;
// Legacy VTK text, as the VTK writer writes it: shortest exact decimals; readers take no nan or
// inf.
LATTICEJOBS_API extern const Limits Vtk;
// SVG: positions go through the picture's scale; radii widen the strokes.
LATTICEJOBS_API extern const Limits Svg;

// Throws JobError ("cannot write OUTPUT as FORMAT: node ID has x = VALUE (...)" or the same
// for a beam and its radius) for the first node or beam, in the lattice's order, that limits
// do not hold.
LATTICEJOBS_API void Check(const LatticeNBModel& lattice, const Limits& limits,
                           const std::string& output);

} // namespace LatticeFormatCheck

#endif
