// One stage of a long operation: start on construction, end when it is left, however the work
// ends (finished, failed or interrupted).
#ifndef LATTICEDESIGN_PROGRESSSTAGE_H
#define LATTICEDESIGN_PROGRESSSTAGE_H

#include <Interrupter.h>

namespace LatticeDesign {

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

} // namespace LatticeDesign

#endif
