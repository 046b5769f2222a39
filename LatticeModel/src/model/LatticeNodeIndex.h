// LatticeNodeIndex: turns node ids into vertices for the model, in memory that follows the
// nodes rather than the largest id.
//
// It answers for a table indexed by id whose length grows to (id + 1) x 2 when an id at or
// beyond it arrives: an id that was added gives its last vertex, one below the length that was
// never added gives "never added". Three layouts hold the entries, each proportional to the
// number of nodes:
//  - a run: while the ids run on by one from the first node's, in the order of the calls, the
//    entries are implied (vertex i has id first + i) and cost nothing;
//  - a dense array of 4 bytes per id up to the largest id, while that id stays below
//    max(DenseFloor, DenseFactor x nodes);
//  - a hash map of the ids added, beyond that.
// The layout only ever moves on in that order.
#ifndef LATTICEMODEL_SRC_MODEL_LATTICENODEINDEX_H
#define LATTICEMODEL_SRC_MODEL_LATTICENODEINDEX_H

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class LatticeNodeIndex {
public:
  // The dense array may always cover this many ids (4 MiB of entries)...
  static constexpr std::size_t DenseFloor = std::size_t{1} << 20;
  // ...and beyond that this many ids per node.
  static constexpr std::size_t DenseFactor = 4;

  // The table's length: 0 before the first id, then (k + 1) x 2 for the id k whose arrival last
  // grew it.
  std::size_t Length() const { return TableLength; }

  // The vertex of id plus one, or 0 if id was never added.
  std::uint32_t Entry(std::uint32_t id) const {
    if (Layout == Kind::Run) {
      // Below the run's first id the difference wraps past its length.
      const std::uint32_t offset = id - RunFirst;
      return offset < RunLength ? offset + 1u : 0u;
    }
    if (Layout == Kind::Dense) {
      return id < Dense.size() ? Dense[id] : 0u;
    }
    const auto found = Sparse.find(id);
    return found != Sparse.end() ? found->second : 0u;
  }

  // Makes vertex the vertex of id (vertex below 2^32 - 1) and grows the length if id is at or
  // beyond it. Either it succeeds or it throws std::bad_alloc and changes nothing.
  void Add(std::uint32_t id, std::uint32_t vertex) {
    if (Layout == Kind::Run && id == RunNextId && vertex == RunLength) {
      ++RunLength;
      ++RunNextId;
    } else if (Layout == Kind::Dense && id < Dense.size()) {
      Dense[id] = vertex + 1u;
    } else {
      AddRarely(id, vertex);
    }
    if (id >= TableLength) {
      // Widened first: (id + 1) x 2 does not fit in 32 bits from 0x7FFFFFFF on.
      TableLength = (static_cast<std::size_t>(id) + 1) * 2;
    }
  }

private:
  enum class Kind : std::uint8_t { Run, Dense, Sparse };

  // Add for an id that neither extends a run already started nor has room in the dense array.
  void AddRarely(std::uint32_t id, std::uint32_t vertex);
  // Whether a dense array up to largestId suits a model of nodes nodes.
  static bool DenseSuits(std::uint32_t largestId, std::size_t nodes);
  // The entries as a hash map (without id's), for the move to that layout.
  std::unordered_map<std::uint32_t, std::uint32_t> EntriesAsMap() const;

  Kind Layout = Kind::Run;
  // The run: vertex i has id RunFirst + i for all RunLength vertices.
  std::uint32_t RunFirst = 0;
  std::uint32_t RunLength = 0;
  // The id that extends the run: RunFirst + RunLength, widened so that no id follows 2^32 - 1,
  // and beyond every id before the run starts (the first id goes through AddRarely).
  std::uint64_t RunNextId = std::uint64_t{1} << 32;
  std::size_t TableLength = 0;
  // The dense array: vertex plus one for each id below its size, 0 for ids never added.
  std::vector<std::uint32_t> Dense;
  // The hash map: vertex plus one for each id added.
  std::unordered_map<std::uint32_t, std::uint32_t> Sparse;
};

#endif
