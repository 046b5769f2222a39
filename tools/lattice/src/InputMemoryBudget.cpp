/*
 * Works out how many bytes the process may use and refuses work whose estimate is larger.
 * Available takes the smallest of four figures, and one that is unknown or unset counts as
 * Unlimited, so it never lowers the result. Check compares an estimate with that and words the
 * refusal through Text.
 */
#include "InputMemoryBudget.h"

#include "ToolError.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr std::uint64_t Unlimited = std::numeric_limits<std::uint64_t>::max();

// Reads the soft limit, the one the system enforces; a failed query counts as no limit.
std::uint64_t Limit(int resource) {
  struct rlimit limit {};
  if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return Unlimited;
  }
  return static_cast<std::uint64_t>(limit.rlim_cur);
}

// LATTICE_MEMORY_LIMIT: digits, then an optional K, M or G (powers of 1024).
std::uint64_t LimitFromEnvironment() {
  const char* text = std::getenv("LATTICE_MEMORY_LIMIT");
  if (text == nullptr || *text == '\0') {
    return Unlimited;
  }
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  // No digits were read, as in "G" alone, so the variable counts as unset.
  if (end == text) {
    return Unlimited;
  }
  std::uint64_t scale = 1;
  // Only the first character after the digits counts, in either case: "512m" gives 512 * 1048576 =
  // 536870912 bytes.
  switch (std::toupper(static_cast<unsigned char>(*end))) {
  case 'K':
    scale = 1024;
    break;
  case 'M':
    scale = 1024 * 1024;
    break;
  case 'G':
    scale = 1024 * 1024 * 1024;
    break;
  default:
    break;
  }
  // Dividing first tests for overflow without causing it: with G, a value above 17179869183
  // becomes Unlimited instead of wrapping.
  return value > Unlimited / scale ? Unlimited : value * scale;
}

} // namespace

std::uint64_t InputMemoryBudget::Available() {
  std::uint64_t available = Unlimited;
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  // sysconf returns -1 for a figure it cannot supply; the machine's memory then sets no bound.
  if (pages > 0 && pageSize > 0) {
    available = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
  }
  return std::min({available, Limit(RLIMIT_AS), Limit(RLIMIT_DATA), LimitFromEnvironment()});
}

void InputMemoryBudget::Check(std::uint64_t needed, const std::string& what) {
  const std::uint64_t available = Available();
  if (needed > available) {
    throw ToolError(what + " needs about " + Text(needed) + " of memory, more than the " +
                    Text(available) + " available");
  }
}

std::string InputMemoryBudget::Text(std::uint64_t bytes) {
  const char* units[] = {"bytes", "kB", "MB", "GB", "TB", "PB", "EB"};
  double value = static_cast<double>(bytes);
  int unit = 0;
  // Units step by 1000, unlike the 1024 of the variable's suffixes, so a limit of 1G prints as
  // "1.1 GB". The bound of 6 is the last index of units.
  while (value >= 1000.0 && unit < 6) {
    value /= 1000.0;
    ++unit;
  }
  char text[32];
  if (unit == 0) {
    std::snprintf(text, sizeof(text), "%llu bytes", static_cast<unsigned long long>(bytes));
  } else {
    std::snprintf(text, sizeof(text), "%.1f %s", value, units[unit]);
  }
  return text;
}
