// One stage of a job on its interrupter: start on construction, end on destruction (whether the
// stage finished, failed or was stopped), and the design library's step callbacks turned into
// the interrupter's checks.
#ifndef LATTICEJOBS_JOBSTAGE_H
#define LATTICEJOBS_JOBSTAGE_H

#include "DesignProgress.h"
#include "Interrupter.h"

#include <string>

namespace LatticeJobs {

class JobStage {
public:
  JobStage(LatticeProgress::Interrupter& progress, const std::string& name) : Progress(progress) {
    Progress.start(name.c_str());
  }
  ~JobStage() { Progress.end(); }
  JobStage(const JobStage&) = delete;
  JobStage& operator=(const JobStage&) = delete;

  // A callback that checks the interrupter with each report of done out of total steps
  // (throwing LatticeProgress::Interrupted out of the library's loop when asked to stop).
  LatticeDesign::ProgressCallback Steps() {
    return [this](std::uint64_t done, std::uint64_t total) { Progress.checkSteps(done, total); };
  }
  void Check() { Progress.check(); }

private:
  LatticeProgress::Interrupter& Progress;
};

} // namespace LatticeJobs

#endif
