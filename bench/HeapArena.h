// HeapArena: a region of address space from which the program's operator new hands out blocks
// one after the other while the arena is active, each rounded as glibc's malloc rounds its
// chunks. The benchmark fixture builds the library's model and the bare graph each in an arena
// of its own, so that both are laid out as in a fresh heap whatever ran before them: otherwise
// whichever is built second lands in the holes the first left, and walks over the same data
// differ by half their time. Deleting a block of an arena does nothing; the arena releases
// its region when it is destroyed, after everything in it.
//
// On Linux the region starts on a 2 MiB boundary and asks for transparent huge pages, so that
// both structures are mapped alike: with 4 KiB pages, walks over identical layouts in the two
// arenas differed by up to a quarter, by a margin that held for a process's lifetime and
// changed with the next process, as where each arena's small pages land (and, on a virtual
// machine, how the host maps them) would. HugePageShare() tells whether the kernel granted the
// request.
#ifndef LATTICEMODEL_BENCH_HEAPARENA_H
#define LATTICEMODEL_BENCH_HEAPARENA_H

#include <cstddef>

class HeapArena {
public:
  // Reserves capacity bytes of address space; pages are taken as blocks first touch them.
  explicit HeapArena(std::size_t capacity);
  // Releases the region; no block of it may be used afterwards.
  ~HeapArena();
  HeapArena(const HeapArena&) = delete;
  HeapArena& operator=(const HeapArena&) = delete;

  // Serves every allocation from this arena until Deactivate() (or until it is full, after
  // which allocations go to malloc again).
  void Activate();
  static void Deactivate();
  // Hands out the region again from its start: every block of it must be dead by then.
  void Reset();

  // For operator new: a block of the active arena, or null when none is active or it is full.
  static void* Allocate(std::size_t size);
  // For operator delete: whether the block lies in a live arena (then it is not freed).
  static bool Owns(const void* block);

  // The share of the region's resident memory that lies on transparent huge pages, from 0 to
  // 1; -1 where that cannot be read (no region, nothing resident, or no /proc/self/smaps).
  double HugePageShare() const;

private:
  void* Mapping = nullptr;
  std::size_t MappingSize = 0;
  char* Begin = nullptr;
  char* End = nullptr;
  char* Next = nullptr;
};

#endif
