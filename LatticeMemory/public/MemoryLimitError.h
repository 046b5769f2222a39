// The exception for a memory limit that cannot be understood.
#ifndef LATTICEMEMORY_MEMORYLIMITERROR_H
#define LATTICEMEMORY_MEMORYLIMITERROR_H

#include "LatticeMemoryExport.h"

#include <stdexcept>
#include <string>

namespace LatticeMemory {

// Thrown where LATTICE_MEMORY_LIMIT (or a limit given as text) is not a memory size; what() is
// one line that quotes the text and says what is accepted.
class LATTICEMEMORY_API MemoryLimitError : public std::runtime_error {
public:
  explicit MemoryLimitError(const std::string& message);
  MemoryLimitError(const MemoryLimitError&);
  MemoryLimitError& operator=(const MemoryLimitError&);
  ~MemoryLimitError() override;
};

} // namespace LatticeMemory

#endif
