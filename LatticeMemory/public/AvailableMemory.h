// The one memory budget of every reader and builder: how many bytes a job may count on, and the
// refusal, with the figures, of a job that would not fit, before anything is allocated.
#ifndef LATTICEMEMORY_AVAILABLEMEMORY_H
#define LATTICEMEMORY_AVAILABLEMEMORY_H

#include "LatticeMemoryExport.h"

#include <cstdint>
#include <string>

namespace LatticeMemory {

// The environment variable that lowers the budget: a whole number of bytes, optionally followed
// by K, M, G or T (powers of 1024, either case), e.g. "512M".
constexpr const char* LimitVariable = "LATTICE_MEMORY_LIMIT";

// The bytes a memory size written as text stands for ("4096", "64K", "512m", "2G"). Throws
// MemoryLimitError, naming source and quoting the text, for anything else: no digits, a sign,
// a fraction or exponent, spaces, another suffix, zero, or more than 2^64 - 1 bytes.
LATTICEMEMORY_API std::uint64_t ParseSize(const std::string& text, const std::string& source);

// The machine's physical memory in bytes; UINT64_MAX where the system does not say.
LATTICEMEMORY_API std::uint64_t PhysicalBytes();

// The bytes a job may use: the smallest of the physical memory, the process's address-space
// and data-size limits (RLIMIT_AS, RLIMIT_DATA) and LATTICE_MEMORY_LIMIT where that is set and
// not empty. Throws MemoryLimitError when LATTICE_MEMORY_LIMIT is set but is not a size.
LATTICEMEMORY_API std::uint64_t AvailableBytes();

// Throws InsufficientMemory "<what> needs about N of memory, more than the M available" when
// bytes exceed AvailableBytes() (and MemoryLimitError as that does).
LATTICEMEMORY_API void Require(std::uint64_t bytes, const std::string& what);

// Bytes as text in the largest decimal unit that keeps a leading digit: "512 bytes", "3.4 MB",
// "46.2 GB".
LATTICEMEMORY_API std::string BytesText(std::uint64_t bytes);

} // namespace LatticeMemory

#endif
