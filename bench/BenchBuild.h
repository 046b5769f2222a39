// BenchBuild: a lattice built through the library's building calls. Its bare-graph twin,
// BenchBareBuild, lives in a translation unit of its own, so that the compiler's choices for
// the containers' shared template code in one cannot change the other's.
#ifndef LATTICEMODEL_BENCH_BENCHBUILD_H
#define LATTICEMODEL_BENCH_BENCHBUILD_H

#include "BenchLattice.h"

#include "LatticeNBModel.h"
#include "LatticePatternNBModel.h"

class BenchBuild {
public:
  // AddNode for every node, then AddBeam for every beam, in the lattice's order.
  static void ByCalls(LatticeNBModel& model, const BenchLattice& lattice);

  // Fills model's pattern with cell by calls, then AddPattern at every cell offset of
  // positions.
  static void ByPattern(LatticePatternNBModel& model, const BenchLattice& cell,
                        const BenchLattice& positions);
};

#endif
