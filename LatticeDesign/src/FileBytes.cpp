/*
 * Reads a whole regular file into a string and turns each failure it detects into a DesignError
 * naming the path.
 */
#include "FileBytes.h"

#include "DesignError.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace LatticeDesign {

std::string FileBytes::Read(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    throw DesignError("cannot read " + path + ": " + std::strerror(errno));
  }
  // Checked before opening: a directory or a pipe has no st_size that tells how many bytes to
  // read.
  if (!S_ISREG(status.st_mode)) {
    throw DesignError("cannot read " + path + ": not a regular file");
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw DesignError("cannot read " + path + ": " + std::strerror(errno));
  }
  std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Fewer bytes than stat counted must not pass for the whole file; an empty file passes with 0 ==
  // 0.
  if (file.gcount() != static_cast<std::streamsize>(bytes.size())) {
    throw DesignError("cannot read " + path + ": it changed while being read");
  }
  return bytes;
}

} // namespace LatticeDesign
