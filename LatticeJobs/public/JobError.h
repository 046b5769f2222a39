// The exception a job throws for input it cannot work on.
#ifndef LATTICEJOBS_JOBERROR_H
#define LATTICEJOBS_JOBERROR_H

#include "LatticeJobsExport.h"

#include <stdexcept>
#include <string>

namespace LatticeJobs {

// what() is one line naming the file or setting and what is wrong with it.
class LATTICEJOBS_API JobError : public std::runtime_error {
public:
  explicit JobError(const std::string& message);
  JobError(const JobError&);
  JobError& operator=(const JobError&);
  ~JobError() override;
};

} // namespace LatticeJobs

#endif
