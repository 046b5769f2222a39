// The node and beam costs the budget assumes, against the heap a model of joined cells really
// takes (glibc's mallinfo2; not under the sanitizers, whose allocator it does not see).
#include "MemoryCosts.h"
#include "LatticeNBModel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>

#if defined(__GLIBC__) && !defined(LATTICE_SANITIZED_BUILD)
#include <malloc.h>

namespace {

// Small blocks from the arenas and large ones mapped on their own.
std::uint64_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// Node id of grid point (i, j, k) of an n x n x n grid.
std::uint32_t Id(std::uint32_t n, std::uint32_t i, std::uint32_t j, std::uint32_t k) {
  return (k * n + j) * n + i;
}

} // namespace

TEST(MemoryCosts, NodesAndBeamsCostWhatTheBudgetAssumes) {
  // A grid of nodes joined along the three axes and across each cell's body diagonals, as the
  // built-in cells join theirs: about 3 axis beams and 4 diagonals per node.
  constexpr std::uint32_t N = 40;
  const std::uint64_t before = HeapInUse();
  auto lattice = std::make_unique<LatticeNBModel>();
  for (std::uint32_t k = 0; k < N; ++k) {
    for (std::uint32_t j = 0; j < N; ++j) {
      for (std::uint32_t i = 0; i < N; ++i) {
        lattice->AddNode(i, j, k, Id(N, i, j, k));
      }
    }
  }
  const std::uint64_t withNodes = HeapInUse();
  std::uint32_t beamId = 0;
  for (std::uint32_t k = 0; k < N; ++k) {
    for (std::uint32_t j = 0; j < N; ++j) {
      for (std::uint32_t i = 0; i < N; ++i) {
        const std::uint32_t from = Id(N, i, j, k);
        if (i + 1 < N)
          lattice->AddBeam(from, Id(N, i + 1, j, k), beamId++, 0.1, 0.1);
        if (j + 1 < N)
          lattice->AddBeam(from, Id(N, i, j + 1, k), beamId++, 0.1, 0.1);
        if (k + 1 < N)
          lattice->AddBeam(from, Id(N, i, j, k + 1), beamId++, 0.1, 0.1);
        if (i + 1 < N && j + 1 < N && k + 1 < N) {
          lattice->AddBeam(from, Id(N, i + 1, j + 1, k + 1), beamId++, 0.1, 0.1);
          lattice->AddBeam(Id(N, i + 1, j, k), Id(N, i, j + 1, k + 1), beamId++, 0.1, 0.1);
          lattice->AddBeam(Id(N, i, j + 1, k), Id(N, i + 1, j, k + 1), beamId++, 0.1, 0.1);
          lattice->AddBeam(Id(N, i, j, k + 1), Id(N, i + 1, j + 1, k), beamId++, 0.1, 0.1);
        }
      }
    }
  }
  const std::uint64_t withBeams = HeapInUse();
  ASSERT_EQ(lattice->NumBeams(), beamId);
  const double perNode = static_cast<double>(withNodes - before) / lattice->NumNodes();
  const double perBeam = static_cast<double>(withBeams - withNodes) / lattice->NumBeams();
  EXPECT_NEAR(perNode, LatticeMemory::BytesPerNode, 0.25 * LatticeMemory::BytesPerNode);
  EXPECT_NEAR(perBeam, LatticeMemory::BytesPerBeam, 0.25 * LatticeMemory::BytesPerBeam);
  const double whole = static_cast<double>(withBeams - before);
  const double estimate =
      static_cast<double>(LatticeMemory::ModelBytes(lattice->NumNodes(), lattice->NumBeams()));
  EXPECT_NEAR(whole, estimate, 0.25 * estimate);
  RecordProperty("BytesPerNode", std::to_string(perNode));
  RecordProperty("BytesPerBeam", std::to_string(perBeam));
  std::printf("measured: %.1f bytes per node, %.1f per beam\n", perNode, perBeam);
}
#endif
