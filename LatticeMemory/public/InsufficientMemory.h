// The exception for a job refused because it would not fit in the memory available.
#ifndef LATTICEMEMORY_INSUFFICIENTMEMORY_H
#define LATTICEMEMORY_INSUFFICIENTMEMORY_H

#include "LatticeMemoryExport.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace LatticeMemory {

// Thrown before anything is allocated when a job's estimate exceeds the budget; what() is
// "<what> needs about N MB of memory, more than the M MB available".
class LATTICEMEMORY_API InsufficientMemory : public std::runtime_error {
public:
  InsufficientMemory(const std::string& what, std::uint64_t needed, std::uint64_t available);
  InsufficientMemory(const InsufficientMemory&);
  InsufficientMemory& operator=(const InsufficientMemory&);
  ~InsufficientMemory() override;

  // The bytes the job was estimated to need.
  std::uint64_t Needed() const { return NeededBytes; }
  // The bytes the budget allowed.
  std::uint64_t Available() const { return AvailableBytes; }

private:
  std::uint64_t NeededBytes;
  std::uint64_t AvailableBytes;
};

} // namespace LatticeMemory

#endif
