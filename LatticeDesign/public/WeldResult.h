// A welded lattice with what welding changed.
#ifndef LATTICEDESIGN_WELDRESULT_H
#define LATTICEDESIGN_WELDRESULT_H

#include "WeldReport.h"

#include <memory>

class LatticeNBModel;

namespace LatticeDesign {

// A welded lattice and what welding changed.
struct WeldResult {
  std::unique_ptr<LatticeNBModel> Lattice;
  WeldReport Report;
};

} // namespace LatticeDesign

#endif
