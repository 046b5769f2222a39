/*
 * Loads a file whole into memory, checking its kind first and then its size against the memory
 * bound, before it is opened or a buffer allocated.
 */
#include "PackageFile.h"

#include "AvailableMemory.h"
#include "MemoryCosts.h"
#include "ThreeMfError.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LatticeThreeMf {

std::vector<std::uint8_t> ReadPackageFile(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    throw ThreeMfError("cannot open " + path + ": " + std::strerror(errno));
  }
  if (S_ISDIR(status.st_mode)) {
    throw ThreeMfError("cannot open " + path + ": it is a folder");
  }
  // stat follows symbolic links, so a link to a regular file passes; a pipe or device stops here,
  // as its st_size does not tell how much could be read.
  if (!S_ISREG(status.st_mode)) {
    throw ThreeMfError("cannot open " + path + ": not a regular file");
  }
  const auto size = static_cast<std::uint64_t>(status.st_size);
  // Twice: the package may be rewritten without its dangling relationships.
  LatticeMemory::Require(LatticeMemory::Times(size, 2), "reading " + path);
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw ThreeMfError("cannot open " + path + ": " + std::strerror(errno));
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  // Fewer than size bytes, as when the file shrank since stat, fails the read; bytes added since
  // are left out, and an empty file gives an empty vector.
  if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    throw ThreeMfError("cannot read " + path + ": " + std::strerror(errno));
  }
  return bytes;
}

} // namespace LatticeThreeMf
