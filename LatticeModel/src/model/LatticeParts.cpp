#include "LatticeParts.h"

#include <algorithm>
#include <numeric>

int LatticeParts::Number(int* components, int n) const {
  // A root opens the next number, and any other vertex takes the number already given to its
  // parent, which lies below it. The forest is read, not compressed, so that the call stays
  // const.
  const std::uint32_t* parents = Parents.data();
  const int covered = static_cast<int>(std::min(Parents.size(), static_cast<std::size_t>(n)));
  int count = 0;
  for (int v = 0; v < covered; ++v) {
    const std::uint32_t parent = parents[v];
    components[v] = parent == static_cast<std::uint32_t>(v) ? count++ : components[parent];
  }
  // No beam reaches the vertices beyond the entries.
  for (int v = covered; v < n; ++v) {
    components[v] = count++;
  }
  return count;
}

void LatticeParts::Extend(std::size_t count, std::size_t room) {
  // Doubled, up to the graph's room, and filled at once: beams mostly reach new vertices in
  // ascending order, one or a few beyond the last, and an entry ahead of its vertex is already
  // what the vertex will need.
  const std::size_t first = Parents.size();
  const std::size_t size = std::max(count, std::min(2 * first, room));
  Parents.reserve(size);
  Parents.resize(size);
  std::iota(Parents.begin() + static_cast<std::ptrdiff_t>(first), Parents.end(),
            static_cast<std::uint32_t>(first));
}
