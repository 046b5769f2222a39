#include "AtomicOutputFile.h"

#include "ToolError.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The temporary file an interrupt must remove. The tool writes one output at a time, so one slot
// is enough; it is a fixed buffer because the signal handler may only call unlink on it.
char PendingPath[4096];
volatile std::sig_atomic_t HasPendingPath = 0;

extern "C" void RemovePendingAndReraise(int signalNumber) {
  if (HasPendingPath != 0) {
    ::unlink(PendingPath);
  }
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

void WatchForInterrupts() {
  static bool installed = false;
  if (installed) {
    return;
  }
  installed = true;
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction action {};
    action.sa_handler = RemovePendingAndReraise;
    sigemptyset(&action.sa_mask);
    ::sigaction(signalNumber, &action, nullptr);
  }
}

std::string FolderOf(const std::string& path) {
  const std::string::size_type slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
  const std::string::size_type slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

AtomicOutputFile::AtomicOutputFile(std::string finalPath) : Final(std::move(finalPath)) {
  if (Final.empty() || Final.back() == '/') {
    throw ToolError("output name '" + Final + "' names no file");
  }
  std::string pattern = FolderOf(Final) + "." + NameOf(Final) + ".tmp-XXXXXX";
  if (pattern.size() >= sizeof(PendingPath)) {
    throw ToolError(Final + ": path too long");
  }
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');

  WatchForInterrupts();
  const int descriptor = ::mkstemp(name.data());
  if (descriptor < 0) {
    throw ToolError("cannot write " + Final + ": " + std::strerror(errno));
  }
  // mkstemp makes the file private (0600); give it the mode an ordinary new file would get.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(descriptor, 0666 & ~mask);
  ::close(descriptor);

  Temporary.assign(name.data());
  std::memcpy(PendingPath, Temporary.c_str(), Temporary.size() + 1);
  HasPendingPath = 1;
}

AtomicOutputFile::~AtomicOutputFile() {
  if (!Finished) {
    HasPendingPath = 0;
    ::unlink(Temporary.c_str());
  }
}

void AtomicOutputFile::Commit() {
  if (::rename(Temporary.c_str(), Final.c_str()) != 0) {
    const int error = errno;
    HasPendingPath = 0;
    ::unlink(Temporary.c_str());
    Finished = true;
    throw ToolError("cannot write " + Final + ": " + std::strerror(error));
  }
  HasPendingPath = 0;
  Finished = true;
}
