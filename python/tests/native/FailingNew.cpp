// A global operator new that fails on request, for the Python tests of the bulk calls: preloaded
// (LD_PRELOAD) into an interpreter, it takes the place of the C++ runtime's, so the model's and
// the module's allocations go through it, and latticemodel_fail_after(n), called through ctypes,
// makes the n-th allocation from then on throw std::bad_alloc (negative: none).
#include <cstdlib>
#include <new>

namespace {

long AllocationsBeforeFailure = -1;

void* Allocate(std::size_t size) {
  if (AllocationsBeforeFailure == 0) {
    AllocationsBeforeFailure = -1;
    throw std::bad_alloc();
  }
  if (AllocationsBeforeFailure > 0) {
    --AllocationsBeforeFailure;
  }
  if (void* memory = std::malloc(size != 0 ? size : 1)) {
    return memory;
  }
  throw std::bad_alloc();
}

} // namespace

extern "C" __attribute__((visibility("default"))) void latticemodel_fail_after(long allocations) {
  AllocationsBeforeFailure = allocations;
}

// Whether the last request ran out without a failure (the count still pending): a caller that
// armed a failure and sees it pending knows the call made fewer allocations than that.
extern "C" __attribute__((visibility("default"))) long latticemodel_failure_pending() {
  return AllocationsBeforeFailure;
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
