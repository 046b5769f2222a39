#include "MemoryLimitError.h"

namespace LatticeMemory {

MemoryLimitError::MemoryLimitError(const std::string& message) : std::runtime_error(message) {}
MemoryLimitError::MemoryLimitError(const MemoryLimitError&) = default;
MemoryLimitError& MemoryLimitError::operator=(const MemoryLimitError&) = default;
MemoryLimitError::~MemoryLimitError() = default;

} // namespace LatticeMemory
