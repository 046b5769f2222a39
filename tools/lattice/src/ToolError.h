// A failure the user has to act on (a bad value, a missing or damaged file). The tool prints its
// message as one line on standard error and exits with a non-zero status. It is the jobs
// library's error, so that the tool's own checks and the jobs' are caught alike.
#ifndef LATTICE_TOOL_TOOLERROR_H
#define LATTICE_TOOL_TOOLERROR_H

#include "JobError.h"

using ToolError = LatticeJobs::JobError;

#endif
