// Checks on a file the tool is about to read, so that a missing or unreadable file gets the
// system's own reason rather than a reader's guess.
#ifndef LATTICEJOBS_INPUTFILES_H
#define LATTICEJOBS_INPUTFILES_H

#include "LatticeJobsExport.h"

#include <cstdint>
#include <string>

namespace LatticeJobs::InputFiles {

// The size in bytes of the file at path (0 for a pipe or device), and in regular whether it is
// a regular file. Throws JobError ("cannot open PATH: reason") when it does not exist, is a
// folder or cannot be opened for reading.
LATTICEJOBS_API std::uint64_t CheckReadable(const std::string& path, bool& regular);
// The same, for callers that do not ask what kind of file it is.
LATTICEJOBS_API std::uint64_t CheckReadable(const std::string& path);
// The same for a reader that needs a regular file: anything else is refused.
LATTICEJOBS_API std::uint64_t CheckRegular(const std::string& path);
} // namespace LatticeJobs::InputFiles

#endif
