/*
 * Defines the job error's members out of line; the message is kept by std::runtime_error.
 */
#include "JobError.h"

namespace LatticeJobs {

JobError::JobError(const std::string& message) : std::runtime_error(message) {}
JobError::JobError(const JobError&) = default;
JobError& JobError::operator=(const JobError&) = default;
JobError::~JobError() = default;

} // namespace LatticeJobs
