// The mesh library's estimate of what meshing takes, against the memory the process really
// reached: the peak resident size while rasterising and extracting, over what it held before.
// Each case runs in a process of its own (one ctest entry per case), so the peak is this work's.
#include "LatticeLevelSet.h"
#include "LatticeNBModel.h"
#include "MeshFixtures.h"
#include "MeshSettings.h"
#include "SurfaceMesh.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#if defined(__linux__) && !defined(LATTICE_SANITIZED_BUILD)
#include <sys/resource.h>

namespace {

// The resident size now, from /proc/self/status (VmRSS), in bytes.
std::uint64_t ResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      std::uint64_t kilobytes = 0;
      status >> kilobytes;
      return kilobytes * 1024;
    }
    status.ignore(1 << 12, '\n');
  }
  return 0;
}

// The largest resident size the process has had, in bytes.
std::uint64_t PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
}

} // namespace

struct MeshingCase {
  const char* Name;
  int Cells;
  double Radius;
  double Voxel;
  // Whether the estimate must come within 25 % of the peak; else it need only not fall short
  // (thick beams overlap at the nodes, and the surface area it starts from counts the overlaps).
  bool Close;
};

class MemoryCostTest : public ::testing::TestWithParam<MeshingCase> {};

TEST_P(MemoryCostTest, MeshingTakesAboutWhatItsEstimateSays) {
  const MeshingCase& c = GetParam();
  const auto block = MeshFixtures::BccBlock(c.Cells, c.Radius);
  LatticeMesh::MeshSettings settings;
  settings.VoxelSize = c.Voxel;
  const std::uint64_t estimate =
      LatticeMesh::LatticeLevelSet::EstimateBytes(*block, settings.VoxelSize, settings);
  const std::uint64_t before = ResidentBytes();
  ASSERT_GT(before, 0u);
  std::uint64_t triangles = 0;
  {
    const LatticeMesh::LatticeLevelSet field =
        LatticeMesh::LatticeLevelSet::Rasterise(*block, settings);
    const LatticeMesh::SurfaceMesh mesh = field.Extract(0.0);
    triangles = mesh.NumTriangles();
  }
  const std::uint64_t used = PeakResidentBytes() - before;
  std::printf("estimate %llu bytes, peak %llu bytes over %llu triangles\n",
              static_cast<unsigned long long>(estimate), static_cast<unsigned long long>(used),
              static_cast<unsigned long long>(triangles));
  // Enough voxels (millions in the band) that the field and the mesh dwarf the program.
  ASSERT_GT(used, 100u << 20) << "too small a job to measure";
  if (c.Close) {
    EXPECT_NEAR(static_cast<double>(used), static_cast<double>(estimate), 0.25 * estimate);
  } else {
    EXPECT_GE(estimate, used);
  }
}

INSTANTIATE_TEST_SUITE_P(Blocks, MemoryCostTest,
                         ::testing::Values(MeshingCase{"ThinBeams", 2, 0.1, 0.006, true},
                                           MeshingCase{"ThickBeams", 3, 0.2, 0.012, false}),
                         [](const ::testing::TestParamInfo<MeshingCase>& info) {
                           return std::string(info.param.Name);
                         });
#endif
