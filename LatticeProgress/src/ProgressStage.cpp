/*
 * Ties start and end to an object's lifetime, so nested stages end innermost first.
 */
#include "ProgressStage.h"

namespace LatticeProgress {

ProgressStage::ProgressStage(Interrupter& progress, const char* name) : Progress(progress) {
  Progress.start(name);
}

ProgressStage::~ProgressStage() {
  Progress.end();
}

} // namespace LatticeProgress
