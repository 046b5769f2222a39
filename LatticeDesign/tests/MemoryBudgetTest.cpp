// The budget's figures for what the design library builds: a block too large is known to be
// before it is built, and a solid read for filling costs what the budget assumes per triangle.
#include "BlockGeneration.h"
#include "MemoryCosts.h"
#include "MeshSolid.h"
#include "StlReading.h"
#include "TestSolids.h"
#include "UnitCell.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>

#if defined(__GLIBC__) && !defined(LATTICE_SANITIZED_BUILD)
#include <malloc.h>
#endif

using LatticeDesign::BlockCounts;
using LatticeDesign::BlockSettings;
using LatticeDesign::CheckBlock;
using LatticeDesign::CountBlock;
using LatticeDesign::GenerateBlock;
using LatticeDesign::UnitCell;

TEST(MemoryCosts, AHugeBlockIsKnownToBeHugeBeforeItIsBuilt) {
  // 300 x 300 x 300 bcc cells: 54 million nodes and 216 million beams, tens of gigabytes.
  BlockSettings settings;
  settings.Cells[0] = settings.Cells[1] = settings.Cells[2] = 300;
  const auto counts = CountBlock(UnitCell::BuiltIn("bcc"), settings);
  EXPECT_EQ(counts.Nodes, 301ull * 301 * 301 + 300ull * 300 * 300);
  EXPECT_EQ(counts.Beams, 8ull * 300 * 300 * 300);
  EXPECT_GT(LatticeMemory::ModelBytes(counts.Nodes, counts.Beams), 40'000'000'000ull);
}

#if defined(__GLIBC__) && !defined(LATTICE_SANITIZED_BUILD)
namespace {

// Small blocks from the arenas and large ones mapped on their own.
std::uint64_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

} // namespace

TEST(MemoryCosts, ASolidCostsWhatTheBudgetAssumesPerTriangle) {
  const std::string bytes = TestSolids::BinaryStl(TestSolids::Sphere({0, 0, 0}, 1.0, 150, 300));
  const std::uint64_t before = HeapInUse();
  std::optional<LatticeDesign::TriangleMesh> mesh = LatticeDesign::ParseStl(bytes, "s");
  const LatticeDesign::MeshSolid solid(*mesh, "s");
  const std::uint64_t after = HeapInUse();
  const double perTriangle = static_cast<double>(after - before) / solid.TriangleCount();
  std::printf("measured: %.1f bytes per triangle over %zu triangles\n", perTriangle,
              solid.TriangleCount());
  EXPECT_NEAR(perTriangle, LatticeMemory::BytesPerTriangle, 0.25 * LatticeMemory::BytesPerTriangle);
}
#endif
