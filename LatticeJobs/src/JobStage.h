// One stage of a job on its interrupter: start on construction, end on destruction (whether the
// stage finished, failed or was stopped).
#ifndef LATTICEJOBS_JOBSTAGE_H
#define LATTICEJOBS_JOBSTAGE_H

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

  void Check() { Progress.check(); }

private:
  LatticeProgress::Interrupter& Progress;
};

} // namespace LatticeJobs

#endif
