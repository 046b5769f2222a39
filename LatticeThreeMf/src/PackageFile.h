// The bytes of a 3MF file, read whole once its size fits the memory budget.
#ifndef LATTICETHREEMF_PACKAGEFILE_H
#define LATTICETHREEMF_PACKAGEFILE_H

#include <cstdint>
#include <string>
#include <vector>

namespace LatticeThreeMf {

// The bytes of the regular file at path. Throws ThreeMfError ("cannot open PATH: reason",
// "cannot open PATH: not a regular file", "cannot read PATH: reason") and
// LatticeMemory::InsufficientMemory when twice its size (the package may be rewritten once)
// does not fit in the memory available.
std::vector<std::uint8_t> ReadPackageFile(const std::string& path);

} // namespace LatticeThreeMf

#endif
