#include "InputFiles.h"

#include "JobError.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LatticeJobs {

std::uint64_t InputFiles::CheckReadable(const std::string& path, bool& regular) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    throw JobError("cannot open " + path + ": " + std::strerror(errno));
  }
  if (S_ISDIR(status.st_mode)) {
    throw JobError("cannot open " + path + ": it is a folder");
  }
  regular = S_ISREG(status.st_mode);
  // A pipe is opened once, by its reader: opening it here would meet its writer first.
  if (S_ISFIFO(status.st_mode)) {
    return 0;
  }
  // Non-blocking, so that checking a device does not wait on it.
  const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) {
    throw JobError("cannot open " + path + ": " + std::strerror(errno));
  }
  ::close(file);
  return regular ? static_cast<std::uint64_t>(status.st_size) : 0;
}

std::uint64_t InputFiles::CheckReadable(const std::string& path) {
  bool regular = false;
  return CheckReadable(path, regular);
}

std::uint64_t InputFiles::CheckRegular(const std::string& path) {
  bool regular = false;
  const std::uint64_t size = CheckReadable(path, regular);
  if (!regular) {
    throw JobError("cannot open " + path + ": not a regular file");
  }
  return size;
}

} // namespace LatticeJobs
