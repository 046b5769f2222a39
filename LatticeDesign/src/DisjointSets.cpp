#include "DisjointSets.h"

#include <numeric>

namespace LatticeDesign {

DisjointSets::DisjointSets(std::uint32_t count) : Parents(count) {
  std::iota(Parents.begin(), Parents.end(), 0u);
}

std::uint32_t DisjointSets::Find(std::uint32_t v) {
  while (Parents[v] != v) {
    Parents[v] = Parents[Parents[v]];
    v = Parents[v];
  }
  return v;
}

bool DisjointSets::Join(std::uint32_t a, std::uint32_t b) {
  const std::uint32_t ra = Find(a);
  const std::uint32_t rb = Find(b);
  if (ra == rb) {
    return false;
  }
  // The lower root stays: every group is named by its lowest member.
  if (ra < rb) {
    Parents[rb] = ra;
  } else {
    Parents[ra] = rb;
  }
  return true;
}

void DisjointSets::Release() {
  std::vector<std::uint32_t>().swap(Parents);
}

} // namespace LatticeDesign
