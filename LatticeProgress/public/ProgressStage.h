// One stage of a long operation, as an object: the stage starts when it is made and ends when it
// goes out of scope, however the work is left (finished, failed or interrupted).
#ifndef LATTICEPROGRESS_PROGRESSSTAGE_H
#define LATTICEPROGRESS_PROGRESSSTAGE_H

#include "Interrupter.h"
#include "LatticeProgressExport.h"

namespace LatticeProgress {

class LATTICEPROGRESS_API ProgressStage {
public:
  // Calls progress.start(name); progress must outlive the stage.
  ProgressStage(Interrupter& progress, const char* name);
  // Calls progress.end().
  ~ProgressStage();
  ProgressStage(const ProgressStage&) = delete;
  ProgressStage& operator=(const ProgressStage&) = delete;

private:
  Interrupter& Progress;
};

} // namespace LatticeProgress

#endif
