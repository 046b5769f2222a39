/*
 * Replaces the program's global operator new and operator delete, with every form defined here
 * going through one Allocate and one Release. A request is offered to the active arena first, and
 * only what the arena declines goes to malloc. Release makes the same split, so arena blocks never
 * reach free or the byte count. The count is a switch and a running total, both atomic because
 * allocations may come from any thread.
 */
#include "HeapCounter.h"

#include "HeapArena.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__GLIBC__)
#include <malloc.h>
#define LATTICE_BENCH_USABLE_SIZE(block) malloc_usable_size(block)
#elif defined(_WIN32)
#include <malloc.h>
#define LATTICE_BENCH_USABLE_SIZE(block) _msize(block)
#endif

namespace {

std::atomic<bool> Counting{false};
std::atomic<std::ptrdiff_t> LiveBytes{0};

void CountIn(void* block) {
#if defined(LATTICE_BENCH_USABLE_SIZE)
  if (block != nullptr && Counting.load(std::memory_order_relaxed)) {
    LiveBytes.fetch_add(static_cast<std::ptrdiff_t>(LATTICE_BENCH_USABLE_SIZE(block)),
                        std::memory_order_relaxed);
  }
#else
  (void)block;
#endif
}

// Subtracts whatever is freed while counting is on, including blocks allocated before Start(), so
// the total is signed and can fall below zero.
void CountOut(void* block) {
#if defined(LATTICE_BENCH_USABLE_SIZE)
  if (block != nullptr && Counting.load(std::memory_order_relaxed)) {
    LiveBytes.fetch_sub(static_cast<std::ptrdiff_t>(LATTICE_BENCH_USABLE_SIZE(block)),
                        std::memory_order_relaxed);
  }
#else
  (void)block;
#endif
}

void* Allocate(std::size_t size) {
  void* block = HeapArena::Allocate(size);
  if (block != nullptr) {
    return block;
  }
  // malloc(0) may return null, which would be mistaken for exhausted memory, so an empty request
  // takes one byte.
  block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  CountIn(block);
  return block;
}

void Release(void* block) noexcept {
  if (HeapArena::Owns(block)) {
    return;
  }
  // The usable size can only be read while the block is still allocated, so this comes before
  // free.
  CountOut(block);
  std::free(block);
}

} // namespace

void HeapCounter::Start() {
  LiveBytes.store(0);
  Counting.store(true);
}

std::ptrdiff_t HeapCounter::Stop() {
  Counting.store(false);
  return LiveBytes.load();
}

// Nothing here allocates with an alignment beyond malloc's, so the aligned forms are left to
// the standard library.
void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* block) noexcept {
  Release(block);
}
void operator delete[](void* block) noexcept {
  Release(block);
}
void operator delete(void* block, std::size_t) noexcept {
  Release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  Release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
  Release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  Release(block);
}
