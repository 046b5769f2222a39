#include "OutputFile.h"

#include "JobError.h"
#include "SignalWatch.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using LatticeJobs::JobError;

namespace {

// The temporary files an interrupt must remove. Fixed buffers, because the signal handler may
// only call unlink on them; a command holds few outputs open at once (a nested write, such as a
// stream saved while an export is pending, takes a second slot).
constexpr int SlotCount = 8;
constexpr std::size_t LongestPath = 4096;
char PendingPaths[SlotCount][LongestPath];
volatile std::sig_atomic_t SlotInUse[SlotCount] = {};

extern "C" void RemovePendingAndReraise(int signalNumber) {
  // A host that catches SIGINT takes the first one as a request to stop, polled by its jobs.
  if (signalNumber == SIGINT && LatticeJobs::SignalWatch::StopArmed != 0 &&
      LatticeJobs::SignalWatch::StopRequested == 0) {
    LatticeJobs::SignalWatch::StopRequested = 1;
    return;
  }
  for (int slot = 0; slot < SlotCount; ++slot) {
    if (SlotInUse[slot] != 0) {
      ::unlink(PendingPaths[slot]);
    }
  }
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

} // namespace

void LatticeJobs::SignalWatch::WatchForInterrupts() {
  static bool installed = false;
  if (installed) {
    return;
  }
  installed = true;
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    // A signal the process ignores, or one its host handles itself (an interpreter's SIGINT),
    // is left as it is.
    struct sigaction current {};
    if (::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler != SIG_DFL) {
      continue;
    }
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

namespace {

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

// Where writing to path lands: the file at the end of its chain of symbolic links (which need
// not exist yet), so that the links stay links and their target gets the contents.
std::string ThroughLinks(const std::string& path) {
  std::string at = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat status {};
    if (::lstat(at.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      return at;
    }
    std::vector<char> target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) +
                             2);
    const ssize_t length = ::readlink(at.c_str(), target.data(), target.size() - 1);
    if (length < 0 || static_cast<std::size_t>(length) >= target.size() - 1) {
      std::string message = "cannot write ";
      message.append(path).append(": cannot read the link ").append(at);
      throw JobError(message);
    }
    const std::string next(target.data(), static_cast<std::size_t>(length));
    if (!next.empty() && next[0] == '/') {
      at = next;
    } else {
      at = FolderOf(at).append(next);
    }
  }
  throw JobError("cannot write " + path + ": too many levels of symbolic links");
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

// The hidden name a temporary file for name gets before it is renamed: ".NAME.tmp-PID-" and
// six characters of mkstemp's.
std::string TemporaryPrefix(const std::string& name) {
  return "." + name + ".tmp-" + std::to_string(::getpid()) + "-";
}

// Removes the temporary files of this naming in folder that a process now gone left behind
// (ended by SIGKILL or a crash before it could clean up): owned by this user, regular, and
// named with the id of a process that no longer exists.
void RemoveStaleTemporaries(const std::string& folder) {
  DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
  if (listing == nullptr) {
    return;
  }
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    const std::string::size_type mark = name.rfind(".tmp-");
    if (name.size() < 2 || name[0] != '.' || mark == std::string::npos || mark == 0) {
      continue;
    }
    const std::string tail = name.substr(mark + 5);
    const std::string::size_type dash = tail.find('-');
    if (dash == 0 || dash == std::string::npos || tail.size() - dash - 1 != 6 ||
        tail.find_first_not_of("0123456789") != dash) {
      continue;
    }
    const long pid = std::strtol(tail.substr(0, dash).c_str(), nullptr, 10);
    if (pid <= 0 || pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 ||
        errno != ESRCH) {
      continue;
    }
    const std::string path = folder + name;
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_uid == ::geteuid()) {
      ::unlink(path.c_str());
    }
  }
  ::closedir(listing);
}

// Whether open with O_TMPFILE failed because the file system (or kernel) has no unnamed files.
bool NoUnnamedFiles(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOENT;
}

} // namespace

namespace LatticeJobs {

OutputFile::OutputFile(std::string finalPath) : Final(std::move(finalPath)) {
  if (Final.empty() || Final.back() == '/') {
    throw JobError("output name '" + Final + "' names no file");
  }
  const std::string named = Final;
  Final = ThroughLinks(Final);
  struct stat older {};
  if (::stat(Final.c_str(), &older) == 0 && S_ISREG(older.st_mode) && older.st_nlink > 1) {
    throw JobError("will not write " + named + ": the file has " + std::to_string(older.st_nlink) +
                   " hard links, and writing it whole under its name would split them off the "
                   "others (write to a new name, or remove the other links first)");
  }
  const std::string folder = FolderOf(Final);
  const std::string pattern = folder + TemporaryPrefix(NameOf(Final)) + "XXXXXX";
  if (pattern.size() >= LongestPath) {
    throw JobError(Final + ": path too long");
  }
  RemoveStaleTemporaries(folder);
  SignalWatch::WatchForInterrupts();
  const mode_t mode = ModeFor(Final);

  // An unnamed file first: should the process be killed before Commit, nothing is left at all.
  Descriptor =
      ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (Descriptor >= 0) {
    if (::fchmod(Descriptor, mode) != 0) {
      const int error = errno;
      ::close(Descriptor);
      Descriptor = -1;
      throw JobError("cannot write " + Final + ": " + std::strerror(error));
    }
    Temporary = "/proc/self/fd/" + std::to_string(Descriptor);
    return;
  }
  if (!NoUnnamedFiles(errno)) {
    throw JobError("cannot write " + Final + ": " + std::strerror(errno));
  }
  Descriptor = CreateNamed(pattern, mode);
}

int OutputFile::CreateNamed(const std::string& pattern, mode_t mode) {
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // The slot is held before the file exists, so that no interrupt can come between the two.
  Slot = TakeSlot(pattern);
  if (Slot < 0) {
    throw JobError("cannot write " + Final + ": too many outputs open at once");
  }
  // mkstemp creates the file exclusively (O_EXCL), private to the user until fchmod below.
  const int descriptor = ::mkstemp(name.data());
  if (descriptor < 0) {
    const int error = errno;
    FreeSlot(Slot);
    Slot = -1;
    throw JobError("cannot write " + Final + ": " + std::strerror(error));
  }
  std::memcpy(PendingPaths[Slot], name.data(), name.size());
  Named.assign(name.data());
  if (Temporary.empty()) {
    Temporary = Named;
  }
  if (::fchmod(descriptor, mode) != 0) {
    const int error = errno;
    ::close(descriptor);
    Fail(error);
  }
  return descriptor;
}

OutputFile::~OutputFile() {
  if (Descriptor >= 0) {
    ::close(Descriptor);
  }
  if (!Finished) {
    if (!Named.empty()) {
      ::unlink(Named.c_str());
    }
    FreeSlot(Slot);
  }
}

void OutputFile::Fail(int error) {
  if (!Named.empty()) {
    ::unlink(Named.c_str());
  }
  FreeSlot(Slot);
  Finished = true;
  throw JobError("cannot write " + Final + ": " + std::strerror(error));
}

void OutputFile::Append(const void* data, std::size_t size) {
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

void OutputFile::Commit() {
  // Flushed to the device before it gets a name, so the name never points at unwritten bytes.
  if (::fsync(Descriptor) != 0) {
    Fail(errno);
  }
  if (Named.empty()) {
    // The unnamed file gets a hidden name of its own, then the final one by rename, which
    // replaces an older file whole (a link cannot). Only between the two can a kill leave a
    // temporary behind, and the next write to the folder removes it.
    const std::string pattern = FolderOf(Final) + TemporaryPrefix(NameOf(Final)) + "XXXXXX";
    for (int attempt = 0;; ++attempt) {
      std::string name = pattern;
      static const char letters[] =
          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
      std::uint64_t seed = static_cast<std::uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ull +
                           static_cast<std::uint64_t>(attempt) * 0xD1B54A32D192ED03ull +
                           reinterpret_cast<std::uintptr_t>(this);
      for (std::size_t at = name.size() - 6; at < name.size(); ++at) {
        seed ^= seed >> 29;
        seed *= 0xBF58476D1CE4E5B9ull;
        name[at] = letters[(seed >> 32) % (sizeof letters - 1)];
      }
      Slot = TakeSlot(name);
      if (Slot < 0) {
        Fail(EMFILE);
      }
      if (::linkat(AT_FDCWD, Temporary.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        Named = name;
        break;
      }
      const int error = errno;
      FreeSlot(Slot);
      Slot = -1;
      if (error != EEXIST || attempt > 100) {
        Fail(error);
      }
    }
  }
  if (::rename(Named.c_str(), Final.c_str()) != 0) {
    Fail(errno);
  }
  FreeSlot(Slot);
  Finished = true;
}

void OutputFile::WriteBytes(const std::string& path, const void* data, std::size_t size) {
  OutputFile output(path);
  output.Append(data, size);
  output.Commit();
}

} // namespace LatticeJobs
