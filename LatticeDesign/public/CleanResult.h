// A cleaned lattice with what cleaning removed.
#ifndef LATTICEDESIGN_CLEANRESULT_H
#define LATTICEDESIGN_CLEANRESULT_H

#include "CleanReport.h"

#include <memory>

class LatticeNBModel;

namespace LatticeDesign {

// A cleaned lattice and what cleaning removed.
struct CleanResult {
  std::unique_ptr<LatticeNBModel> Lattice;
  CleanReport Report;
};

} // namespace LatticeDesign

#endif
