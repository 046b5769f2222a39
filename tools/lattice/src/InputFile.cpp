/*
 * Checks that a path can be opened for reading and returns its size in bytes.
 */
#include "InputFile.h"

#include "ToolError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

std::uint64_t InputFile::CheckReadable(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    throw ToolError("cannot open " + path + ": " + std::strerror(errno));
  }
  // On some systems fopen opens a folder for reading without complaint, so folders are refused
  // first.
  if (S_ISDIR(status.st_mode)) {
    throw ToolError("cannot open " + path + ": it is a folder");
  }
  // stat needs no read permission on the file itself; a trial open does.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    throw ToolError("cannot open " + path + ": " + std::strerror(errno));
  }
  std::fclose(file);
  return static_cast<std::uint64_t>(status.st_size);
}
