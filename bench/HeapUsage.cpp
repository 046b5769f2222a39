/*
 * Adds glibc's totals for blocks in use inside the heap and blocks mapped separately; without
 * mallinfo2 it reports zero and unavailable.
 */
#include "HeapUsage.h"

#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
#include <malloc.h>
#define LATTICE_BENCH_HAVE_MALLINFO2 1
#endif

bool HeapUsage::Available() {
#if defined(LATTICE_BENCH_HAVE_MALLINFO2)
  return true;
#else
  return false;
#endif
}

std::size_t HeapUsage::InUse() {
#if defined(LATTICE_BENCH_HAVE_MALLINFO2)
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#else
  return 0;
#endif
}
