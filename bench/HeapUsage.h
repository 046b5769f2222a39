// HeapUsage: how many bytes the C library's heap holds for live blocks, read from the allocator's
// own statistics (glibc's mallinfo2), so that the allocator itself stays the system's and the
// timed passes run exactly as a host's would.
#ifndef LATTICEMODEL_BENCH_HEAPUSAGE_H
#define LATTICEMODEL_BENCH_HEAPUSAGE_H

#include <cstddef>

class HeapUsage {
public:
  // Whether InUse() can be read on this system.
  static bool Available();
  // The bytes of the heap's blocks now in use, each with its chunk header and rounding, and the
  // separately mapped large blocks; 0 where not Available(). Single-threaded use only: the
  // figure covers the main arena, where a single-threaded program's blocks all live.
  static std::size_t InUse();
};

#endif
