// DisjointSets: groups of the numbers 0 .. count - 1, joined pair by pair (union-find), each
// group named by its lowest member. The welder, the cleaner and the fill all group nodes this way.
#ifndef LATTICEDESIGN_DISJOINTSETS_H
#define LATTICEDESIGN_DISJOINTSETS_H

#include <cstdint>
#include <vector>

namespace LatticeDesign {

class DisjointSets {
public:
  // count groups of one member each.
  explicit DisjointSets(std::uint32_t count);

  // The lowest member of v's group (halving the paths it walks).
  std::uint32_t Find(std::uint32_t v);
  // Joins the groups of a and b; whether they were two.
  bool Join(std::uint32_t a, std::uint32_t b);
  // Gives the memory back; no call may follow.
  void Release();

private:
  std::vector<std::uint32_t> Parents;
};

} // namespace LatticeDesign

#endif
