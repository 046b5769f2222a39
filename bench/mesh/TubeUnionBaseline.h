// The obvious way to a lattice's level set: each beam as a closed tube mesh, converted to a
// narrow-band level set on its own and united into the whole one beam at a time.
#ifndef LATTICE_BENCH_TUBEUNIONBASELINE_H
#define LATTICE_BENCH_TUBEUNIONBASELINE_H

#include "LatticeNBModel.h"

#include <openvdb/openvdb.h>

class TubeUnionBaseline {
public:
  // The union of every beam's tube at voxelSize, with a band of halfWidth voxels. The tubes
  // are capsules of the beam's larger radius, their rings widened so that each ring's polygon
  // has the circle's area.
  static openvdb::FloatGrid::Ptr Build(const LatticeNBModel& lattice, double voxelSize,
                                       double halfWidth);
};

#endif
