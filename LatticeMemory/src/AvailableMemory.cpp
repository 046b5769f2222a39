#include "AvailableMemory.h"

#include "InsufficientMemory.h"
#include "MemoryLimitError.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/resource.h>
#include <unistd.h>
#endif
#if defined(_WIN32)
#if !defined(NOMINMAX)
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace LatticeMemory {

namespace {

constexpr std::uint64_t Unlimited = std::numeric_limits<std::uint64_t>::max();

#if defined(__unix__) || defined(__APPLE__)
std::uint64_t ResourceLimit(int resource) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return Unlimited;
  }
  return static_cast<std::uint64_t>(limit.rlim_cur);
}
#endif

[[noreturn]] void Refuse(const std::string& text, const std::string& source,
                         const std::string& why) {
  throw MemoryLimitError(source + "=\"" + text + "\" is not a memory size (" + why +
                         "): give a whole number of bytes, optionally followed by K, M, G or T, "
                         "e.g. 512M");
}

} // namespace

std::uint64_t ParseSize(const std::string& text, const std::string& source) {
  std::size_t position = 0;
  std::uint64_t value = 0;
  while (position < text.size() && text[position] >= '0' && text[position] <= '9') {
    const auto digit = static_cast<std::uint64_t>(text[position] - '0');
    if (value > (Unlimited - digit) / 10) {
      Refuse(text, source, "more than 2^64 - 1 bytes");
    }
    value = value * 10 + digit;
    ++position;
  }
  if (position == 0) {
    Refuse(text, source, "it does not start with a digit");
  }
  std::uint64_t scale = 1;
  if (position < text.size()) {
    switch (text[position]) {
    case 'k':
    case 'K':
      scale = std::uint64_t{1} << 10;
      break;
    case 'm':
    case 'M':
      scale = std::uint64_t{1} << 20;
      break;
    case 'g':
    case 'G':
      scale = std::uint64_t{1} << 30;
      break;
    case 't':
    case 'T':
      scale = std::uint64_t{1} << 40;
      break;
    default:
      Refuse(text, source, "'" + text.substr(position, 1) + "' after the digits");
    }
    ++position;
  }
  if (position != text.size()) {
    Refuse(text, source, "'" + text.substr(position) + "' after the size");
  }
  if (value == 0) {
    Refuse(text, source, "zero bytes");
  }
  if (value > Unlimited / scale) {
    Refuse(text, source, "more than 2^64 - 1 bytes");
  }
  return value * scale;
}

std::uint64_t PhysicalBytes() {
#if defined(_WIN32)
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof(status);
  if (GlobalMemoryStatusEx(&status) != 0) {
    return static_cast<std::uint64_t>(status.ullTotalPhys);
  }
#elif defined(_SC_PHYS_PAGES) && defined(_SC_PAGESIZE)
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages > 0 && pageSize > 0) {
    const auto count = static_cast<std::uint64_t>(pages);
    const auto size = static_cast<std::uint64_t>(pageSize);
    return count > Unlimited / size ? Unlimited : count * size;
  }
#endif
  return Unlimited;
}

std::uint64_t AvailableBytes() {
  std::uint64_t available = PhysicalBytes();
#if defined(__unix__) || defined(__APPLE__)
  available = std::min({available, ResourceLimit(RLIMIT_AS), ResourceLimit(RLIMIT_DATA)});
#endif
  const char* text = std::getenv(LimitVariable);
  if (text != nullptr && *text != '\0') {
    available = std::min(available, ParseSize(text, LimitVariable));
  }
  return available;
}

void Require(std::uint64_t bytes, const std::string& what) {
  const std::uint64_t available = AvailableBytes();
  if (bytes > available) {
    throw InsufficientMemory(what, bytes, available);
  }
}

std::string BytesText(std::uint64_t bytes) {
  const char* units[] = {"kB", "MB", "GB", "TB", "PB", "EB"};
  if (bytes < 1000) {
    return std::to_string(bytes) + " bytes";
  }
  double value = static_cast<double>(bytes) / 1000.0;
  std::size_t unit = 0;
  while (value >= 999.95 && unit + 1 < sizeof(units) / sizeof(units[0])) {
    value /= 1000.0;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof(text), "%.1f %s", value, units[unit]);
  return text;
}

} // namespace LatticeMemory
