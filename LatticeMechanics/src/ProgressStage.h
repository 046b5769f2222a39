// ProgressStage: start on construction and end on destruction, so that a stage is closed
// however it is left.
#ifndef LATTICEMECHANICS_PROGRESSSTAGE_H
#define LATTICEMECHANICS_PROGRESSSTAGE_H

#include "Interrupter.h"

namespace LatticeMechanics {

class ProgressStage {
public:
  ProgressStage(LatticeProgress::Interrupter& progress, const char* name) : Progress(progress) {
    Progress.start(name);
  }
  ~ProgressStage() { Progress.end(); }
  ProgressStage(const ProgressStage&) = delete;
  ProgressStage& operator=(const ProgressStage&) = delete;

private:
  LatticeProgress::Interrupter& Progress;
};

} // namespace LatticeMechanics

#endif
