// HeapArenaScope: serves the allocations made during its lifetime from one arena.
#ifndef LATTICEMODEL_BENCH_HEAPARENASCOPE_H
#define LATTICEMODEL_BENCH_HEAPARENASCOPE_H

#include "HeapArena.h"

class HeapArenaScope {
public:
  explicit HeapArenaScope(HeapArena& arena) { arena.Activate(); }
  ~HeapArenaScope() { HeapArena::Deactivate(); }
  HeapArenaScope(const HeapArenaScope&) = delete;
  HeapArenaScope& operator=(const HeapArenaScope&) = delete;
};

#endif
