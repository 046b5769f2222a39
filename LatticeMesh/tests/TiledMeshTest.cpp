// Meshing in tiles: each tile's field from the beams that reach it, the tiles' pieces joined at
// the vertices they share into one closed mesh without a seam, the same solid as the whole field
// gives, within a memory limit a third of what the whole field needs.
#include "LatticeLevelSet.h"
#include "LatticeMeshing.h"
#include "MeshError.h"
#include "MeshFixtures.h"
#include "StlWriting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

using LatticeMesh::MeshLattice;
using LatticeMesh::MeshReport;
using LatticeMesh::MeshSettings;
using LatticeMesh::SurfaceMesh;

// The cube [0, 1]^3 as twelve triangles.
SurfaceMesh Cube() {
  SurfaceMesh cube;
  for (int v = 0; v < 8; ++v) {
    cube.Points.insert(cube.Points.end(),
                       {static_cast<float>(v & 1), static_cast<float>(v >> 1 & 1),
                        static_cast<float>(v >> 2 & 1)});
  }
  cube.Triangles = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                    2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
  return cube;
}

TEST(TiledMeshTest, TilesJoinIntoTheSameClosedSolidAsTheWholeField) {
  struct Case {
    const char* Name;
    double Adaptivity;
    double MaxError;
    bool Skin;
    // Extraction alone is the same polygons either way: the volumes agree to rounding. The
    // decimated skin keeps more of its flat faces at the borders of tiles this small: its two
    // volumes are 0.09 % apart in GCC's build and 0.12 % in clang's.
    double Tolerance;
  };
  const Case cases[] = {
      {"extraction only", 0.0, 0.0, false, 1e-9},
      {"adaptive extraction only", 0.3, 0.0, false, 1e-9},
      {"decimated (the default)", 0.1, 0.25, false, 1e-3},
      {"skinned, drained, decimated", 0.0, 0.25, true, 2e-3},
  };
  const auto block = MeshFixtures::BccBlock(2, 0.1);
  // One cell in a skinned cube of its size, drained by two holes.
  const auto cell = MeshFixtures::BccBlock(1, 0.1);
  for (const Case& c : cases) {
    MeshSettings settings;
    settings.VoxelSize = 0.04;
    settings.Adaptivity = c.Adaptivity;
    settings.MaxError = c.MaxError;
    if (c.Skin) {
      settings.Part = Cube();
      settings.SkinThickness = 0.12;
      settings.DrainHoles = 2;
      settings.DrainDiameter = 0.2;
    }
    settings.Tiled = false;
    const LatticeNBModel& lattice = c.Skin ? *cell : *block;
    const MeshReport whole = MeshLattice(lattice, settings).Report;
    settings.Tiled = true;
    // Tiles of 32 voxels, 1.28 wide: 27 of them, every cell crossed by borders (16 voxels
    // around the one cell).
    settings.TileVoxels = c.Skin ? 16 : 32;
    const MeshReport tiled = MeshLattice(lattice, settings).Report;
    std::printf("%s: whole %llu triangles, volume %.6f; %llu tiles: %llu triangles, volume %.6f\n",
                c.Name, static_cast<unsigned long long>(whole.Triangles), whole.Volume,
                static_cast<unsigned long long>(tiled.Tiles),
                static_cast<unsigned long long>(tiled.Triangles), tiled.Volume);
    EXPECT_EQ(whole.Tiles, 1u) << c.Name;
    EXPECT_GT(tiled.Tiles, 8u) << c.Name;
    EXPECT_TRUE(whole.Check.IsClosedManifold()) << c.Name << ": " << whole.Check.Describe();
    EXPECT_TRUE(tiled.Check.IsClosedManifold()) << c.Name << ": " << tiled.Check.Describe();
    EXPECT_EQ(tiled.Check.OpenEdges, 0u) << c.Name;
    EXPECT_EQ(whole.Check.Shells, 1u) << c.Name;
    EXPECT_EQ(tiled.Check.Shells, 1u) << c.Name;
    EXPECT_NEAR(tiled.Volume / whole.Volume, 1.0, c.Tolerance) << c.Name;
    EXPECT_EQ(tiled.ActiveVoxels, whole.ActiveVoxels) << c.Name;
    if (c.MaxError == 0.0) {
      EXPECT_EQ(tiled.Triangles, whole.Triangles) << c.Name;
    } else {
      EXPECT_LE(tiled.MeasuredError, std::max(whole.MeasuredError, tiled.MaxError)) << c.Name;
      // The borders are decimated again once the tiles are joined (a skin's flat faces keep more
      // of theirs in tiles this small).
      EXPECT_LT(tiled.Triangles, (c.Skin ? 5.0 : 1.5) * static_cast<double>(whole.Triangles))
          << c.Name;
    }
    EXPECT_EQ(tiled.Voids.size(), whole.Voids.size()) << c.Name;
  }
}

TEST(TiledMeshTest, ALatticeWhoseWholeFieldNeedsThriceTheLimitMeshesWithinIt) {
  const auto block = MeshFixtures::BccBlock(2, 0.1);
  MeshSettings settings;
  settings.VoxelSize = 0.02;
  const std::uint64_t whole =
      LatticeMesh::LatticeLevelSet::EstimateBytes(*block, settings.VoxelSize, settings);
  settings.MemoryLimit = whole / 3;
  settings.Tiled = false;
  try {
    MeshLattice(*block, settings);
    ADD_FAILURE() << "the whole field was not refused";
  } catch (const LatticeMesh::MeshError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("mesh it in tiles"), std::string::npos) << message;
    EXPECT_EQ(message.find("would fit"), std::string::npos) << message;
  }
  settings.Tiled = true;
  const auto [mesh, report] = MeshLattice(*block, settings);
  std::printf("whole field %.1f MB, limit %.1f MB: %llu tiles of %u voxels, %u at a time, "
              "estimate %.1f MB, largest tile's field %.1f MB\n",
              whole / 1e6, settings.MemoryLimit / 1e6,
              static_cast<unsigned long long>(report.Tiles), report.TileVoxels,
              report.ConcurrentTiles, report.EstimatedBytes / 1e6, report.FieldBytes / 1e6);
  EXPECT_GT(report.Tiles, 1u);
  EXPECT_LE(report.EstimatedBytes, settings.MemoryLimit);
  EXPECT_LE(report.FieldBytes * report.ConcurrentTiles, settings.MemoryLimit);
  EXPECT_TRUE(report.Check.IsClosedManifold()) << report.Check.Describe();
  EXPECT_EQ(report.Check.Shells, 1u);
  // The union of the beams, the tiles notwithstanding.
  EXPECT_NEAR(report.Volume / MeshFixtures::MonteCarloVolume(*block, 400000), 1.0, 0.01);

  // Debian's admesh agrees: one part, nothing to repair.
  EXPECT_EQ(MeshFixtures::AdmeshFaults(MeshFixtures::AdmeshOf(LATTICEMESH_ADMESH, mesh, "tiled")),
            "");
}

TEST(TiledMeshTest, TileSizesThatCannotWorkAreRefused) {
  const auto block = MeshFixtures::BccBlock(2, 0.1);
  struct Case {
    const char* Name;
    bool Tiled;
    std::uint32_t TileVoxels;
    std::uint64_t MemoryLimit;
    const char* Message;
  };
  const Case cases[] = {
      {"tiles asked for beyond the limit", true, 64, 1 << 20, "use smaller tiles"},
      {"no tile fits", true, 0, 1 << 16, "raise the memory limit"},
      {"the whole field beyond the limit", false, 0, 1 << 20, "mesh it in tiles"},
  };
  for (const Case& c : cases) {
    MeshSettings settings;
    settings.VoxelSize = 0.01;
    settings.Tiled = c.Tiled;
    settings.TileVoxels = c.TileVoxels;
    settings.MemoryLimit = c.MemoryLimit;
    const std::string refusal = MeshFixtures::RefusalOf(*block, settings);
    EXPECT_NE(refusal.find(c.Message), std::string::npos)
        << c.Name << ": " << (refusal.empty() ? "no refusal" : refusal);
  }
}

} // namespace
