// Memory figures as the mesh library's messages print them.
#ifndef LATTICEMESH_MEMORYTEXT_H
#define LATTICEMESH_MEMORYTEXT_H

#include <cstdint>
#include <sstream>
#include <string>

namespace LatticeMesh {

// bytes in GiB from 1 GiB up, else in MiB, to three significant digits: "1.5 GiB", "640 MiB".
inline std::string MemoryText(std::uint64_t bytes) {
  std::ostringstream text;
  text.precision(3);
  if (bytes >= (std::uint64_t{1} << 30)) {
    text << static_cast<double>(bytes) / static_cast<double>(std::uint64_t{1} << 30) << " GiB";
  } else {
    text << static_cast<double>(bytes) / static_cast<double>(std::uint64_t{1} << 20) << " MiB";
  }
  return text.str();
}

} // namespace LatticeMesh

#endif
