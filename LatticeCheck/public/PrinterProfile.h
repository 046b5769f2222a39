// PrinterProfile: what a printing process can build, read from a JSON file.
//
// Lengths are held in millimetres and angles in degrees, whatever unit the file gave them in;
// the lattice's coordinates and radii are taken to be millimetres. The file format is described
// in README ("Printer profiles").
#ifndef LATTICECHECK_PRINTERPROFILE_H
#define LATTICECHECK_PRINTERPROFILE_H

#include "LatticeCheckExport.h"

#include <array>
#include <string>
#include <vector>

namespace LatticeCheck {

// One row of the diameter compensation table: struts at this angle to the build plate come out
// this much thicker (or, when negative, thinner) than designed.
struct CompensationPoint {
  double AngleDegrees = 0.0;
  double DiameterGrowth = 0.0;
};

struct PrinterProfile {
  // The profile's own name, for reports.
  std::string Name;
  // The direction in which layers are stacked, a unit vector (away from the build plate).
  std::array<double, 3> BuildDirection{0.0, 0.0, 1.0};
  // Struts thinner than this, at either end, cannot be built.
  double MinStrutDiameter = 0.0;
  // Struts flatter than this, measured from the build plate, are overhangs.
  double MinStrutAngleDegrees = 0.0;
  // An overhanging strut may be at most this long.
  double MaxUnsupportedSpan = 0.0;
  // Beams shorter than this are not resolved.
  double MinBeamLength = 0.0;
  // A node's sphere may be at most this many times the thinnest strut end at that node.
  double MaxNodeRatio = 0.0;
  // Holes that let powder or resin out of a skinned part need at least this diameter.
  double MinDrainHoleDiameter = 0.0;
  // By ascending angle, from the first row's angle to the last's; at least one row.
  std::vector<CompensationPoint> Compensation;
};

// The profile in the JSON text. Throws CheckError with one line starting with source when a key
// is missing or unknown, a value has the wrong unit or type, or is negative, out of range or not
// finite.
LATTICECHECK_API PrinterProfile ProfileFromJson(const std::string& text, const std::string& source);
// ProfileFromJson on the contents of the file at path; CheckError naming the file when it cannot
// be read.
LATTICECHECK_API PrinterProfile ProfileFromFile(const std::string& path);
// The diameter a strut designed at diameter comes out at when built at angleDegrees to the build
// plate: the table's growth interpolated linearly in angle, held at its end rows beyond them.
LATTICECHECK_API double AsBuiltDiameter(const PrinterProfile& profile, double diameter,
                                        double angleDegrees);

} // namespace LatticeCheck

#endif
