// LatticeParts: the connected parts of the model's graph, kept as a union-find forest over the
// vertices as beams arrive, so that counting them reads one array instead of walking every
// edge. Each part's root is its lowest vertex and every parent lies at or below its child.
#ifndef LATTICEMODEL_SRC_MODEL_LATTICEPARTS_H
#define LATTICEMODEL_SRC_MODEL_LATTICEPARTS_H

#include <cstddef>
#include <cstdint>
#include <vector>

class LatticeParts {
public:
  // Gives every vertex below count an entry, each new one a part of its own, and may give them
  // to the vertices below room (the room the graph has for vertices, at least count) as well.
  // Either it succeeds or it throws std::bad_alloc and changes nothing. Only vertices with a
  // beam need an entry: a vertex beyond the entries is a part of its own.
  void Cover(std::size_t count, std::size_t room) {
    if (count > Parents.size()) {
      Extend(count, room);
    }
  }

  // Room for count entries in all.
  void Reserve(std::size_t count) { Parents.reserve(count); }

  // Puts vertices a and b, both covered, in one part.
  void Join(std::uint32_t a, std::uint32_t b) {
    std::uint32_t* parents = Parents.data();
    const std::uint32_t parentA = parents[a];
    const std::uint32_t parentB = parents[b];
    // A common parent makes a common part: in a lattice most beams join a node to the part it
    // is already in, and most nodes hang right under their part's root.
    if (parentA == parentB) {
      return;
    }
    const std::uint32_t rootA = FindRoot(parents, parentA);
    const std::uint32_t rootB = FindRoot(parents, parentB);
    if (rootA < rootB) {
      parents[rootB] = rootA;
    } else if (rootB < rootA) {
      parents[rootA] = rootB;
    }
  }

  // Writes the part number of each of the first n vertices (covered or not) into components and
  // returns the count. Parts are numbered by their lowest vertex, in index order, as a depth-first
  // search started from each unreached vertex in turn would number them.
  int Number(int* components, int n) const;

private:
  // Cover for a count beyond the entries.
  void Extend(std::size_t count, std::size_t room);

  // The root of v's tree, halving the path on the way: each entry passed is pointed at its
  // grandparent, which lies lower still.
  static std::uint32_t FindRoot(std::uint32_t* parents, std::uint32_t v) {
    while (parents[v] != v) {
      parents[v] = parents[parents[v]];
      v = parents[v];
    }
    return v;
  }

  // One entry per vertex up to the last one that a beam reached, and perhaps beyond.
  std::vector<std::uint32_t> Parents;
};

#endif
