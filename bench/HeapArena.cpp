#include "HeapArena.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// Few arenas are alive at once (the fixture holds two); a fixed table keeps operator delete
// free of allocations.
constexpr int MaxArenas = 8;
HeapArena* LiveArenas[MaxArenas] = {};
const void* LiveBegin[MaxArenas] = {};
const void* LiveEnd[MaxArenas] = {};
HeapArena* Active = nullptr;

// glibc's chunk for a request: the size plus an 8-byte header, rounded up to 16, at least 32.
std::size_t ChunkSize(std::size_t size) {
  const std::size_t chunk = (size + 8 + 15) & ~static_cast<std::size_t>(15);
  return chunk < 32 ? 32 : chunk;
}

} // namespace

HeapArena::HeapArena(std::size_t capacity) {
#if defined(__linux__)
  void* region = mmap(nullptr, capacity, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (region != MAP_FAILED) {
    Begin = static_cast<char*>(region);
    End = Begin + capacity;
    Next = Begin;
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
  if (Begin != nullptr) {
    munmap(Begin, static_cast<std::size_t>(End - Begin));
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
