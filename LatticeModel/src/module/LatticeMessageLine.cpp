#include "LatticeMessageLine.h"

#include <ios>
#include <ostream>

// <iostream> declares the standard streams and, in every source that includes it, a static
// std::ios_base::Init object, which is constructed when the library is loaded and destroyed by
// an exit routine registered then; the library runs nothing at load or unload. This source
// declares the one stream it writes to as <iostream> does, and keeps the streams constructed
// for the length of each call with an Init object of its own.
namespace std {
extern ostream cout;
} // namespace std

namespace LatticeMessageLine {

void Write(const char* line) {
  const std::ios_base::Init streams;
  std::cout << line << std::endl;
}

} // namespace LatticeMessageLine
