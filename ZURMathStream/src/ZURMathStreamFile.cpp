/*
 * Replaces a file as a whole and reads a file as a whole, on top of a few descriptor functions
 * that exist once for Windows and once for POSIX systems. ReplaceFile creates a temporary file
 * beside the target, writes, flushes and closes it, and only then renames it over the target; a
 * failed step removes the temporary file. ReadFile collects chunks until the end of the file.
 * Failed system calls are reported through ThrowFileError, so callers see them as FileAccess
 * errors.
 */
#include "ZURMathStreamFile.h"

#include "ZURMathStreamError.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

using Reason = ZURMathStreamError::Reason;

[[noreturn]] void ThrowFileError(const std::string& what, const std::string& path,
                                 const std::string& cause) {
  throw ZURMathStreamError(Reason::FileAccess,
                           "ZURMathStream: cannot " + what + " '" + path + "': " + cause);
}

std::string ErrnoText(int error) {
  return std::generic_category().message(error);
}

std::filesystem::path NativePath(const std::string& path) {
#if defined(_WIN32)
  // Hosts hand paths in as UTF-8; the wide API then reaches every file name.
  return std::filesystem::u8path(path);
#else
  return std::filesystem::path(path);
#endif
}

#if defined(_WIN32)
int OpenNew(const std::filesystem::path& path) {
  // Without _O_BINARY the runtime would write each 0x0A byte as CR LF and so alter the stream.
  return _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}
int OpenExisting(const std::filesystem::path& path) {
  return _wopen(path.c_str(), _O_RDONLY | _O_BINARY);
}
long long WriteSome(int fd, const std::uint8_t* data, std::size_t size) {
  // _write takes an unsigned int count, so one call is limited to 1 GiB; WriteAll loops over the
  // remainder.
  const unsigned chunk = size > 0x40000000u ? 0x40000000u : static_cast<unsigned>(size);
  return _write(fd, data, chunk);
}
long long ReadSome(int fd, std::uint8_t* data, std::size_t size) {
  // The narrowing cast holds because ReadFile asks for 65536 bytes at a time.
  return _read(fd, data, static_cast<unsigned>(size));
}
bool SyncToDevice(int fd) {
  return _commit(fd) == 0;
}
int Close(int fd) {
  return _close(fd);
}
#else
int OpenNew(const std::filesystem::path& path) {
  // Exclusive creation never follows or truncates a file that is already there.
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}
int OpenExisting(const std::filesystem::path& path) {
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}
long long WriteSome(int fd, const std::uint8_t* data, std::size_t size) {
  return ::write(fd, data, size);
}
long long ReadSome(int fd, std::uint8_t* data, std::size_t size) {
  return ::read(fd, data, size);
}
bool SyncToDevice(int fd) {
  return ::fsync(fd) == 0;
}
int Close(int fd) {
  return ::close(fd);
}
#endif

// Writes all of size bytes; false with errno set otherwise.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  // A call may write less than asked: if 60 of 100 bytes are taken, the next round offers the
  // other 40. An interrupted call is simply repeated.
  while (size > 0) {
    const long long written = WriteSome(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    if (written == 0) {
      // A call that writes nothing without failing leaves errno unset, so a value is supplied for
      // the message; retrying could loop forever.
      errno = EIO;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

} // namespace

void ZURMathStreamFile::ReplaceFile(const std::string& path, const Span* pieces,
                                    std::size_t pieceCount) {
  // A fresh name per attempt: a file left by an earlier crash, or another writer's, is never
  // touched, and exclusive creation settles any race.
  const auto seed =
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::string temporary;
  int fd = -1;
  for (unsigned attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    char suffix[40];
    // The suffix has 21 characters and a terminator, which fits the array. The multiplier gives
    // each attempt a different name, and unsigned overflow merely wraps.
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", seed + attempt * 0x9E3779B97F4A7C15ull);
    temporary = path + suffix;
    fd = OpenNew(NativePath(temporary));
    // Only a name already in use is worth another attempt; a missing directory, for instance,
    // would fail the same way each time.
    if (fd < 0 && errno != EEXIST) {
      break;
    }
  }
  if (fd < 0) {
    ThrowFileError("create a file beside", path, ErrnoText(errno));
  }

  bool written = true;
  for (std::size_t i = 0; i < pieceCount && written; ++i) {
    written = WriteAll(fd, pieces[i].Data, pieces[i].Size);
  }
  // Flushed to the device before the rename, so the name never points at unwritten bytes.
  written = written && SyncToDevice(fd);
  // Saved at once, because Close and the removal below may overwrite errno.
  int error = written ? 0 : errno;
  // Closing can report a write error that came late, so it is checked before the rename. An
  // earlier error takes precedence.
  if (Close(fd) != 0 && written) {
    written = false;
    error = errno;
  }

  std::error_code ignored;
  if (!written) {
    std::filesystem::remove(NativePath(temporary), ignored);
    ThrowFileError("write", temporary, ErrnoText(error));
  }
  std::error_code renameError;
  std::filesystem::rename(NativePath(temporary), NativePath(path), renameError);
  if (renameError) {
    std::filesystem::remove(NativePath(temporary), ignored);
    ThrowFileError("replace", path, renameError.message());
  }
}

std::vector<std::uint8_t> ZURMathStreamFile::ReadFile(const std::string& path) {
  const int fd = OpenExisting(NativePath(path));
  if (fd < 0) {
    ThrowFileError("open", path, ErrnoText(errno));
  }
  // Grown by what is actually read, never by a size announced beforehand.
  std::vector<std::uint8_t> content;
  std::uint8_t chunk[65536];
  int error = 0;
  try {
    for (;;) {
      const long long got = ReadSome(fd, chunk, sizeof chunk);
      if (got < 0) {
        if (errno == EINTR) {
          continue;
        }
        // Kept in a local because Close may change errno before the message is built.
        error = errno;
        break;
      }
      if (got == 0) {
        break;
      }
      content.insert(content.end(), chunk, chunk + got);
    }
  } catch (...) {
    // Growing content can throw, and nothing else owns the descriptor, so it is closed here before
    // the exception goes on.
    Close(fd);
    throw;
  }
  Close(fd);
  if (error != 0) {
    ThrowFileError("read", path, ErrnoText(error));
  }
  return content;
}
