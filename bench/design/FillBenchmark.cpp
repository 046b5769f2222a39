// Filling a solid against generating its box untrimmed: a torus of about 200 thousand triangles
// filled with about a million bcc beams. Prints the time ratio (target at most 3) and the peak
// heap of the fill against the result plus the solid (target at most 1.2).
//
//   design_fill_bench [--rounds=N]     N timed rounds of each side, alternating (default 5)
#include "BlockGeneration.h"
#include "LatticeNBModel.h"
#include "MeshSolid.h"
#include "SolidFilling.h"
#include "TriangleMesh.h"
#include "UnitCell.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// Live and peak heap bytes (by the allocator's usable size of each block), while counting.
std::atomic<bool> Counting{false};
std::atomic<std::int64_t> Live{0};
std::atomic<std::int64_t> Peak{0};

void Count(void* block, bool allocated) {
  if (!Counting.load(std::memory_order_relaxed) || block == nullptr) {
    return;
  }
  const auto size = static_cast<std::int64_t>(malloc_usable_size(block));
  const std::int64_t now = Live.fetch_add(allocated ? size : -size) + (allocated ? size : -size);
  std::int64_t peak = Peak.load();
  while (now > peak && !Peak.compare_exchange_weak(peak, now)) {
  }
}

void* Allocate(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  Count(block, true);
  return block;
}

} // namespace

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void operator delete(void* block) noexcept {
  Count(block, false);
  std::free(block);
}
void operator delete[](void* block) noexcept {
  Count(block, false);
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  Count(block, false);
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  Count(block, false);
  std::free(block);
}

namespace {

constexpr double Pi = 3.14159265358979323846;

// A torus about z: tube radius minor around a circle of radius major, 2 x rings x segments
// triangles.
LatticeDesign::TriangleMesh Torus(double major, double minor, int rings, int segments) {
  LatticeDesign::TriangleMesh mesh;
  for (int i = 0; i < rings; ++i) {
    for (int j = 0; j < segments; ++j) {
      const double u = 2 * Pi * i / rings;
      const double v = 2 * Pi * j / segments;
      mesh.AddVertex({(major + minor * std::cos(v)) * std::cos(u),
                      (major + minor * std::cos(v)) * std::sin(u), minor * std::sin(v)});
    }
  }
  const auto index = [&](int i, int j) {
    return static_cast<std::uint32_t>((i % rings) * segments + (j % segments));
  };
  for (int i = 0; i < rings; ++i) {
    for (int j = 0; j < segments; ++j) {
      mesh.AddTriangle({index(i, j), index(i + 1, j), index(i + 1, j + 1)});
      mesh.AddTriangle({index(i, j), index(i + 1, j + 1), index(i, j + 1)});
    }
  }
  return mesh;
}

double Seconds(std::chrono::steady_clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  for (int arg = 1; arg < argc; ++arg) {
    if (std::strncmp(argv[arg], "--rounds=", 9) == 0) {
      rounds = std::max(1, std::atoi(argv[arg] + 9));
    }
  }
  using namespace LatticeDesign;
  // 500 x 200 quads: 200 000 triangles. Cells of 0.293 put about a million beams inside.
  Counting = true;
  TriangleMesh mesh = Torus(10.0, 4.0, 500, 200);
  const MeshSolid solid(mesh, "torus");
  const double volume = mesh.EnclosedVolume();
  mesh = TriangleMesh();
  const std::int64_t solidBytes = Live.load();
  Counting = false;

  const UnitCell cell = UnitCell::BuiltIn("bcc");
  FillSettings fill;
  fill.CellSize = {0.293, 0.293, 0.293};
  const FillEstimate plan = PlanFill(cell, solid, volume, fill);
  // The same lattice untrimmed: the box of cells the fill generates over, in one block.
  BlockSettings block;
  const auto box = solid.Box();
  for (std::size_t axis = 0; axis < 3; ++axis) {
    block.CellSize[axis] = fill.CellSize[axis];
    block.Cells[axis] = static_cast<std::uint32_t>(std::ceil(box[1][axis] / 0.293) -
                                                   std::floor(box[0][axis] / 0.293));
  }

  std::vector<double> fillTimes, generateTimes, ratios;
  std::uint32_t beams = 0, nodes = 0, boxBeams = 0;
  for (int round = 0; round < rounds; ++round) {
    auto start = std::chrono::steady_clock::now();
    {
      const auto lattice = GenerateBlock(cell, block);
      boxBeams = lattice->NumBeams();
      generateTimes.push_back(Seconds(std::chrono::steady_clock::now() - start));
    }
    start = std::chrono::steady_clock::now();
    {
      const auto lattice = FillSolid(cell, solid, fill);
      beams = lattice->NumBeams();
      nodes = lattice->NumNodes();
      fillTimes.push_back(Seconds(std::chrono::steady_clock::now() - start));
    }
    ratios.push_back(fillTimes.back() / generateTimes.back());
  }

  // An untimed fill with the heap counted: its peak against what it leaves (the result) plus
  // the solid it reads.
  Live = solidBytes;
  Peak = solidBytes;
  Counting = true;
  auto counted = FillSolid(cell, solid, fill);
  const std::int64_t resultBytes = Live.load() - solidBytes;
  const std::int64_t peakBytes = Peak.load();
  Counting = false;
  counted.reset();

  const double timeRatio = Median(ratios);
  const double memoryRatio =
      static_cast<double>(peakBytes) / static_cast<double>(resultBytes + solidBytes);
  std::printf("solid: torus, %zu triangles, hierarchy %.1f MB\n", solid.TriangleCount(),
              solidBytes / 1e6);
  std::printf("fill: %u nodes, %u beams (estimated %llu beams, %.1f MB); box untrimmed: %u x %u "
              "x %u cells, %u beams\n",
              nodes, beams, static_cast<unsigned long long>(plan.Beams), plan.Bytes / 1e6,
              block.Cells[0], block.Cells[1], block.Cells[2], boxBeams);
  std::printf("%-44s %10s %10s %8s %8s\n", "row", "fill", "generate", "ratio", "target");
  std::printf("%-44s %9.3fs %9.3fs %8.2f %8s %s\n", "fill vs generating the box untrimmed",
              Median(fillTimes), Median(generateTimes), timeRatio, "<= 3",
              timeRatio <= 3.0 ? "ok" : "MISSED");
  std::printf("%-44s %8.1fMB %8.1fMB %8.2f %8s %s\n", "peak heap vs result + solid",
              peakBytes / 1e6, (resultBytes + solidBytes) / 1e6, memoryRatio, "<= 1.2",
              memoryRatio <= 1.2 ? "ok" : "MISSED");
  return 0;
}
