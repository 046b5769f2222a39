// The lattice's one relative density for bindings compiled without the design library's
// headers (the mesh functions): defined beside the design functions.
#ifndef LATTICEMODEL_PYTHON_SOLIDDENSITY_H
#define LATTICEMODEL_PYTHON_SOLIDDENSITY_H

class LatticeNBModel;

namespace SolidDensity {

struct Figures {
  // The volume the density is taken against: the part's when given (above 0), else the node
  // box's.
  double ReferenceVolume = 0.0;
  // The union of the beams' round cones, overlaps counted once.
  double SolidVolume = 0.0;
  // SolidVolume / ReferenceVolume (NaN when the reference is 0).
  double RelativeDensity = 0.0;
};

// The figures of lattice; partVolume 0 takes the node box.
Figures Of(const LatticeNBModel& lattice, double partVolume);

} // namespace SolidDensity

#endif
