#include "LatticeNodeIndex.h"

#include <algorithm>

bool LatticeNodeIndex::DenseSuits(std::uint32_t largestId, std::size_t nodes) {
  return largestId < std::max(DenseFloor, DenseFactor * nodes);
}

std::unordered_map<std::uint32_t, std::uint32_t> LatticeNodeIndex::EntriesAsMap() const {
  std::unordered_map<std::uint32_t, std::uint32_t> entries;
  if (Layout == Kind::Run) {
    entries.reserve(RunLength + std::size_t{1});
    for (std::uint32_t i = 0; i < RunLength; ++i) {
      entries.emplace(RunFirst + i, i + 1u);
    }
  } else {
    entries.reserve(Dense.size() / DenseFactor + 1);
    for (std::size_t id = 0; id < Dense.size(); ++id) {
      if (Dense[id] != 0) {
        entries.emplace(static_cast<std::uint32_t>(id), Dense[id]);
      }
    }
  }
  return entries;
}

void LatticeNodeIndex::AddRarely(std::uint32_t id, std::uint32_t vertex) {
  // Each step below builds what it needs before changing anything, so that an allocation that
  // fails leaves the index as it was.
  const std::size_t nodes = static_cast<std::size_t>(vertex) + 1;
  if (Layout == Kind::Run && RunLength == 0 && vertex == 0) {
    RunFirst = id;
    RunLength = 1;
    RunNextId = static_cast<std::uint64_t>(id) + 1;
    return;
  }
  if (Layout == Kind::Sparse) {
    Sparse[id] = vertex + 1u;
    return;
  }
  const std::uint32_t runLast = RunFirst + RunLength - 1u;
  const std::uint32_t largestId = Layout == Kind::Run
                                      ? std::max(runLast, id)
                                      : std::max(static_cast<std::uint32_t>(Dense.size() - 1), id);
  if (!DenseSuits(largestId, nodes)) {
    std::unordered_map<std::uint32_t, std::uint32_t> entries = EntriesAsMap();
    entries[id] = vertex + 1u;
    Sparse.swap(entries);
    std::vector<std::uint32_t>().swap(Dense);
    Layout = Kind::Sparse;
    RunLength = 0;
    return;
  }
  // The array grows by half, and at least to entry id: while ids arrive in order, each one
  // beyond the array's end would otherwise move it. Ids stop at 2^32 - 1, and so does the array.
  const std::size_t idCount = std::size_t{0xFFFFFFFFu} + 1;
  const std::size_t size = std::max(static_cast<std::size_t>(largestId) + 1,
                                    std::min(idCount, Dense.size() + Dense.size() / 2));
  if (Layout == Kind::Run) {
    std::vector<std::uint32_t> entries;
    entries.reserve(size);
    entries.resize(size, 0u);
    for (std::uint32_t i = 0; i < RunLength; ++i) {
      entries[RunFirst + i] = i + 1u;
    }
    Dense.swap(entries);
    Layout = Kind::Dense;
    RunLength = 0;
  } else if (size > Dense.size()) {
    // Reserved first, so that the capacity is exactly size rather than the vector's doubling.
    Dense.reserve(size);
    Dense.resize(size, 0u);
  }
  Dense[id] = vertex + 1u;
}
