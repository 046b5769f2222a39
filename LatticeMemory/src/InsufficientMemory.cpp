#include "InsufficientMemory.h"

#include "AvailableMemory.h"

namespace LatticeMemory {

InsufficientMemory::InsufficientMemory(const std::string& what, std::uint64_t needed,
                                       std::uint64_t available)
    : std::runtime_error(what + " needs about " + BytesText(needed) + " of memory, more than the " +
                         BytesText(available) + " available"),
      NeededBytes(needed), AvailableBytes(available) {}
InsufficientMemory::InsufficientMemory(const InsufficientMemory&) = default;
InsufficientMemory& InsufficientMemory::operator=(const InsufficientMemory&) = default;
InsufficientMemory::~InsufficientMemory() = default;

} // namespace LatticeMemory
