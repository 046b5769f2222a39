// HeapCounter: the heap bytes that are live in this program, counted by the replacement of the
// global operator new and operator delete in HeapCounter.cpp. The library's own allocations are
// counted too: its calls of operator new resolve to the program's replacement.
#ifndef LATTICEMODEL_BENCH_HEAPCOUNTER_H
#define LATTICEMODEL_BENCH_HEAPCOUNTER_H

#include <cstddef>

class HeapCounter {
public:
  // Starts counting from zero. Counting costs a call per allocation, so the timed loops run
  // with it off and a separate, untimed pass measures.
  static void Start();
  // Stops counting and returns the bytes allocated since Start() and not yet released, by the
  // allocator's usable size of each block (what the heap really holds, without its headers).
  static std::ptrdiff_t Stop();
};

#endif
