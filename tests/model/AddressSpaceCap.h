// Caps the process's address space, while the object lives, at what it maps at construction plus
// a given number of bytes, so that a step that would need more memory fails with std::bad_alloc
// whatever the machine has. Linux only, and not under AddressSanitizer, whose shadow memory
// needs the address space uncapped: elsewhere the cap does nothing and Applied() is false.
#ifndef LATTICEMODEL_TESTS_ADDRESSSPACECAP_H
#define LATTICEMODEL_TESTS_ADDRESSSPACECAP_H

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define LATTICE_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LATTICE_TEST_UNDER_ASAN 1
#endif
#endif

#if defined(__linux__) && !defined(LATTICE_TEST_UNDER_ASAN)
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

class AddressSpaceCap {
public:
  explicit AddressSpaceCap(std::size_t extraBytes) {
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld", &pages) != 1) {
        pages = 0;
      }
      std::fclose(statm);
    }
    const rlim_t mapped = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    Active = pages > 0 && getrlimit(RLIMIT_AS, &Saved) == 0;
    rlimit capped = Saved;
    capped.rlim_cur = mapped + extraBytes;
    Active = Active && (Saved.rlim_cur == RLIM_INFINITY || capped.rlim_cur < Saved.rlim_cur) &&
             setrlimit(RLIMIT_AS, &capped) == 0;
  }
  ~AddressSpaceCap() {
    if (Active) {
      setrlimit(RLIMIT_AS, &Saved);
    }
  }
  AddressSpaceCap(const AddressSpaceCap&) = delete;
  AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;
  bool Applied() const { return Active; }

private:
  rlimit Saved{};
  bool Active = false;
};
#else
class AddressSpaceCap {
public:
  explicit AddressSpaceCap(std::size_t) {}
  bool Applied() const { return false; }
};
#endif

#endif
