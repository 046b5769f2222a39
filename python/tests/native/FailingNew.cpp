// A global operator new that fails on request, for the tests of the bulk calls: compiled into
// the native test, or preloaded (LD_PRELOAD) into an interpreter for the Python test, it takes
// the place of the C++ runtime's, so the model's and the module's allocations go through it.
// latticemodel_fail_after(n) (through ctypes from Python) makes the n-th allocation from then on
// throw std::bad_alloc (negative: none).
#include <cstdlib>
#include <new>

namespace {

long AllocationsBeforeFailure = -1;
long AllocationCount = 0;

void* Allocate(std::size_t size) {
  if (AllocationsBeforeFailure == 0) {
    AllocationsBeforeFailure = -1;
    throw std::bad_alloc();
  }
  if (AllocationsBeforeFailure > 0) {
    --AllocationsBeforeFailure;
  }
  ++AllocationCount;
  if (void* memory = std::malloc(size != 0 ? size : 1)) {
    return memory;
  }
  throw std::bad_alloc();
}

} // namespace

extern "C" __attribute__((visibility("default"))) void latticemodel_fail_after(long allocations) {
  AllocationsBeforeFailure = allocations;
}

// The allocations made so far.
extern "C" __attribute__((visibility("default"))) long latticemodel_allocation_count() {
  return AllocationCount;
}

__attribute__((visibility("default"))) void* operator new(std::size_t size) {
  return Allocate(size);
}
__attribute__((visibility("default"))) void* operator new[](std::size_t size) {
  return Allocate(size);
}
__attribute__((visibility("default"))) void operator delete(void* memory) noexcept {
  std::free(memory);
}
__attribute__((visibility("default"))) void operator delete[](void* memory) noexcept {
  std::free(memory);
}
__attribute__((visibility("default"))) void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
__attribute__((visibility("default"))) void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}
