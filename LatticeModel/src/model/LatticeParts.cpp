#include "LatticeParts.h"

int LatticeParts::Number(int* components, int n) const {
  // A root opens the next number, and any other vertex takes the number already given to its
  // parent, which lies below it. The forest is read, not compressed, so that the call stays
  // const.
  const std::uint32_t* parents = Parents.data();
  int count = 0;
  for (int v = 0; v < n; ++v) {
    const std::uint32_t parent = parents[v];
    components[v] = parent == static_cast<std::uint32_t>(v) ? count++ : components[parent];
  }
  return count;
}
