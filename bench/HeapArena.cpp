#include "HeapArena.h"

#include <cctype>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// Few arenas are alive at once (the fixture holds two); a fixed table keeps operator delete
// free of allocations.
constexpr int MaxArenas = 8;
HeapArena* LiveArenas[MaxArenas] = {};
const void* LiveBegin[MaxArenas] = {};
const void* LiveEnd[MaxArenas] = {};
HeapArena* Active = nullptr;

constexpr std::uintptr_t HugePageSize = std::uintptr_t(2) << 20;

// glibc's chunk for a request: the size plus an 8-byte header, rounded up to 16, at least 32.
std::size_t ChunkSize(std::size_t size) {
  const std::size_t chunk = (size + 8 + 15) & ~static_cast<std::size_t>(15);
  return chunk < 32 ? 32 : chunk;
}

// Whether an smaps line opens a mapping ("<start>-<end> perms ..."); the others are "Key: value".
bool IsMappingLine(const std::string& line) {
  const std::size_t space = line.find(' ');
  const std::size_t dash = line.find('-');
  if (space == std::string::npos || dash == 0 || dash > space) {
    return false;
  }
  for (std::size_t i = 0; i < space; ++i) {
    if (i != dash && std::isxdigit(static_cast<unsigned char>(line[i])) == 0) {
      return false;
    }
  }
  return true;
}

} // namespace

HeapArena::HeapArena(std::size_t capacity) {
#if defined(__linux__)
  // The slack below the aligned start, at least a page, keeps the region a mapping of its own
  // (its huge-page flag differs from the slack's), which HugePageShare() looks up.
  const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::size_t size = capacity + HugePageSize + page;
  void* region = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (region != MAP_FAILED) {
    Mapping = region;
    MappingSize = size;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(region) + page;
    Begin = static_cast<char*>(region) + (((start + HugePageSize - 1) & ~(HugePageSize - 1)) -
                                          reinterpret_cast<std::uintptr_t>(region));
    End = Begin + capacity;
    Next = Begin;
#if defined(MADV_HUGEPAGE)
    // Without huge pages (THP off) both structures still share the same kind of page.
    madvise(Begin, capacity, MADV_HUGEPAGE);
#endif
  }
#else
  (void)capacity;
#endif
  for (int i = 0; i < MaxArenas && Begin != nullptr; ++i) {
    if (LiveArenas[i] == nullptr) {
      LiveArenas[i] = this;
      LiveBegin[i] = Begin;
      LiveEnd[i] = End;
      break;
    }
  }
}

HeapArena::~HeapArena() {
  if (Active == this) {
    Active = nullptr;
  }
  for (int i = 0; i < MaxArenas; ++i) {
    if (LiveArenas[i] == this) {
      LiveArenas[i] = nullptr;
      LiveBegin[i] = nullptr;
      LiveEnd[i] = nullptr;
    }
  }
#if defined(__linux__)
  if (Mapping != nullptr) {
    munmap(Mapping, MappingSize);
  }
#endif
}

void HeapArena::Activate() {
  if (Begin != nullptr) {
    Active = this;
  }
}

void HeapArena::Deactivate() {
  Active = nullptr;
}

void HeapArena::Reset() {
  Next = Begin;
}

void* HeapArena::Allocate(std::size_t size) {
  if (Active == nullptr) {
    return nullptr;
  }
  const std::size_t chunk = ChunkSize(size);
  if (static_cast<std::size_t>(Active->End - Active->Next) < chunk + 16) {
    return nullptr;
  }
  // A block starts 16 bytes into its chunk, as malloc's do.
  char* block = Active->Next + 16;
  Active->Next += chunk;
  return block;
}

bool HeapArena::Owns(const void* block) {
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(block);
  for (int i = 0; i < MaxArenas; ++i) {
    if (LiveArenas[i] != nullptr && address >= reinterpret_cast<std::uintptr_t>(LiveBegin[i]) &&
        address < reinterpret_cast<std::uintptr_t>(LiveEnd[i])) {
      return true;
    }
  }
  return false;
}

double HeapArena::HugePageShare() const {
  if (Begin == nullptr) {
    return -1;
  }
  std::ifstream maps("/proc/self/smaps");
  std::ostringstream start;
  start << std::hex << reinterpret_cast<std::uintptr_t>(Begin) << '-';
  const std::string prefix = start.str();
  bool inRegion = false;
  double resident = -1;
  double huge = -1;
  for (std::string line; std::getline(maps, line);) {
    if (IsMappingLine(line)) {
      if (inRegion) {
        break;
      }
      inRegion = line.compare(0, prefix.size(), prefix) == 0;
    } else if (inRegion) {
      std::istringstream fields(line);
      std::string key;
      double kilobytes = 0;
      fields >> key >> kilobytes;
      if (key == "Rss:") {
        resident = kilobytes;
      } else if (key == "AnonHugePages:") {
        huge = kilobytes;
      }
    }
  }
  if (resident <= 0 || huge < 0) {
    return -1;
  }
  return huge / resident;
}
