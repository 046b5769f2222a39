#include "MemoryCosts.h"

#include <limits>

namespace LatticeMemory {

std::uint64_t Times(std::uint64_t count, std::uint64_t each) {
  constexpr std::uint64_t Most = std::numeric_limits<std::uint64_t>::max();
  return each != 0 && count > Most / each ? Most : count * each;
}

std::uint64_t Plus(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t Most = std::numeric_limits<std::uint64_t>::max();
  return a > Most - b ? Most : a + b;
}

std::uint64_t ModelBytes(std::uint64_t nodes, std::uint64_t beams) {
  return Plus(Times(nodes, BytesPerNode), Times(beams, BytesPerBeam));
}

} // namespace LatticeMemory
