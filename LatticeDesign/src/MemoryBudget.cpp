/*
 * Estimates a model's memory from its node and beam counts, and refuses work that would not fit.
 * Require compares a byte count with AvailableBytes, which takes the system's figure and lowers it
 * to the process's own limits. Estimates saturate at UINT64_MAX instead of wrapping, so an
 * oversized one still compares as too large.
 */
#include "MemoryBudget.h"

#include "DesignError.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace LatticeDesign {

namespace {

// Saturates instead of wrapping: an estimate past 2^64 is simply too large.
std::uint64_t Times(std::uint64_t count, std::uint64_t each) {
  return each != 0 && count > UINT64_MAX / each ? UINT64_MAX : count * each;
}

std::optional<std::uint64_t> MemAvailable() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::uint64_t kilobytes = 0;
  std::string unit;
  // Where the file does not exist the first read fails, and the caller gets nullopt instead of
  // zero.
  while (meminfo >> key >> kilobytes >> unit) {
    if (key == "MemAvailable:") {
      return Times(kilobytes, 1024);
    }
  }
  return std::nullopt;
}

} // namespace

std::uint64_t MemoryBudget::ModelBytes(std::uint64_t nodes, std::uint64_t beams) {
  const std::uint64_t nodeBytes = Times(nodes, BytesPerNode);
  const std::uint64_t beamBytes = Times(beams, BytesPerBeam);
  // Compares before adding, so that the sum cannot wrap to a small number.
  return nodeBytes > UINT64_MAX - beamBytes ? UINT64_MAX : nodeBytes + beamBytes;
}

std::optional<std::uint64_t> MemoryBudget::AvailableBytes() {
  std::optional<std::uint64_t> available = MemAvailable();
#if defined(__unix__) || defined(__APPLE__)
#if defined(_SC_AVPHYS_PAGES)
  if (!available) {
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0) {
      available = Times(static_cast<std::uint64_t>(pages), static_cast<std::uint64_t>(pageSize));
    }
  }
#endif
  // The smallest figure wins; a finite limit also serves alone when the system gave none.
  for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    rlimit limit{};
    if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
      const auto bytes = static_cast<std::uint64_t>(limit.rlim_cur);
      if (!available || bytes < *available) {
        available = bytes;
      }
    }
  }
#endif
  return available;
}

void MemoryBudget::Require(std::uint64_t bytes, const std::string& what) {
  const std::optional<std::uint64_t> available = AvailableBytes();
  // With no figure known, nothing is refused.
  if (available && bytes > *available) {
    throw DesignError(what + " needs about " + BytesText(bytes) + " of memory, more than the " +
                      BytesText(*available) + " available");
  }
}

std::string MemoryBudget::BytesText(std::uint64_t bytes) {
  const char* units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
  if (bytes < 1000) {
    return std::to_string(bytes) + " bytes";
  }
  double value = static_cast<double>(bytes) / 1000.0;
  std::size_t unit = 0;
  // Steps are of 1000, not 1024: 2500000 bytes become 2500.0 KB, then "2.5 MB". The bound on unit
  // keeps the index inside the table.
  while (value >= 1000.0 && unit + 1 < sizeof(units) / sizeof(units[0])) {
    value /= 1000.0;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof(text), "%.1f %s", value, units[unit]);
  return text;
}

} // namespace LatticeDesign
