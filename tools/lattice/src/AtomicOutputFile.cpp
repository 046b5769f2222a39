#include "AtomicOutputFile.h"

#include "ToolError.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The temporary files an interrupt must remove. Fixed buffers, because the signal handler may
// only call unlink on them; a command holds few outputs open at once (a nested write, such as a
// stream saved while an export is pending, takes a second slot).
constexpr int SlotCount = 8;
constexpr std::size_t LongestPath = 4096;
char PendingPaths[SlotCount][LongestPath];
volatile std::sig_atomic_t SlotInUse[SlotCount] = {};

extern "C" void RemovePendingAndReraise(int signalNumber) {
  for (int slot = 0; slot < SlotCount; ++slot) {
    if (SlotInUse[slot] != 0) {
      ::unlink(PendingPaths[slot]);
    }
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
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction action {};
    action.sa_handler = RemovePendingAndReraise;
    sigemptyset(&action.sa_mask);
    // Every watched signal waits while the handler runs, so two of them cannot race over it.
    for (int other : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
      sigaddset(&action.sa_mask, other);
    }
    ::sigaction(signalNumber, &action, nullptr);
  }
  // Past the file-size limit, write then fails with EFBIG instead of the process ending.
  std::signal(SIGXFSZ, SIG_IGN);
}

int TakeSlot(const std::string& path) {
  for (int slot = 0; slot < SlotCount; ++slot) {
    if (SlotInUse[slot] == 0) {
      std::memcpy(PendingPaths[slot], path.c_str(), path.size() + 1);
      SlotInUse[slot] = 1;
      return slot;
    }
  }
  return -1;
}

void FreeSlot(int slot) {
  if (slot >= 0) {
    SlotInUse[slot] = 0;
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

// The mode the finished file gets: that of the regular file it replaces, or else what a new file
// gets under the process's umask.
mode_t ModeFor(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
    return status.st_mode & 07777;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

} // namespace

AtomicOutputFile::AtomicOutputFile(std::string finalPath) : Final(std::move(finalPath)) {
  if (Final.empty() || Final.back() == '/') {
    throw ToolError("output name '" + Final + "' names no file");
  }
  std::string pattern = FolderOf(Final) + "." + NameOf(Final) + ".tmp-XXXXXX";
  if (pattern.size() >= LongestPath) {
    throw ToolError(Final + ": path too long");
  }
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');

  WatchForInterrupts();
  // The slot is held before the file exists, so that no interrupt can come between the two.
  Slot = TakeSlot(pattern);
  if (Slot < 0) {
    throw ToolError("cannot write " + Final + ": too many outputs open at once");
  }
  const mode_t mode = ModeFor(Final);
  // mkstemp creates the file exclusively (O_EXCL), private to the user until fchmod below.
  const int descriptor = ::mkstemp(name.data());
  if (descriptor < 0) {
    const int error = errno;
    FreeSlot(Slot);
    throw ToolError("cannot write " + Final + ": " + std::strerror(error));
  }
  std::memcpy(PendingPaths[Slot], name.data(), name.size());
  Temporary.assign(name.data());
  if (::fchmod(descriptor, mode) != 0) {
    const int error = errno;
    ::close(descriptor);
    Fail(error);
  }
  ::close(descriptor);
}

AtomicOutputFile::~AtomicOutputFile() {
  if (!Finished) {
    ::unlink(Temporary.c_str());
    FreeSlot(Slot);
  }
}

void AtomicOutputFile::Fail(int error) {
  ::unlink(Temporary.c_str());
  FreeSlot(Slot);
  Finished = true;
  throw ToolError("cannot write " + Final + ": " + std::strerror(error));
}

void AtomicOutputFile::Append(const void* data, std::size_t size) {
  const int descriptor = ::open(Temporary.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (descriptor < 0) {
    Fail(errno);
  }
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(descriptor, next, size);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      const int error = written < 0 ? errno : EIO;
      ::close(descriptor);
      Fail(error);
    }
    next += written;
    size -= static_cast<std::size_t>(written);
  }
  if (::close(descriptor) != 0) {
    Fail(errno);
  }
}

void AtomicOutputFile::Commit() {
  // Flushed to the device before the rename, so the name never points at unwritten bytes.
  const int descriptor = ::open(Temporary.c_str(), O_WRONLY | O_CLOEXEC);
  if (descriptor < 0) {
    Fail(errno);
  }
  if (::fsync(descriptor) != 0) {
    const int error = errno;
    ::close(descriptor);
    Fail(error);
  }
  if (::close(descriptor) != 0) {
    Fail(errno);
  }
  if (::rename(Temporary.c_str(), Final.c_str()) != 0) {
    Fail(errno);
  }
  FreeSlot(Slot);
  Finished = true;
}

void AtomicOutputFile::WriteBytes(const std::string& path, const void* data, std::size_t size) {
  AtomicOutputFile output(path);
  output.Append(data, size);
  output.Commit();
}
