// The mesh as it is written: shells sorted (a connected lattice is one shell), decimated within
// its bound of the beams' exact union, lighter than the extraction alone, its volume within 1 %
// of the union's, and sound by our check and by Debian's admesh.
#include "LatticeLevelSet.h"
#include "LatticeMeshing.h"
#include "MeshError.h"
#include "MeshFixtures.h"
#include "StlWriting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using LatticeMesh::MeshLattice;
using LatticeMesh::MeshReport;
using LatticeMesh::MeshSettings;

struct Beam {
  std::array<double, 3> A;
  std::array<double, 3> B;
  double Radius;
};

std::unique_ptr<LatticeNBModel> LatticeOf(const std::vector<Beam>& beams) {
  auto lattice = std::make_unique<LatticeNBModel>();
  std::uint32_t id = 0;
  for (const Beam& beam : beams) {
    lattice->AddNode(beam.A[0], beam.A[1], beam.A[2], 2 * id);
    lattice->AddNode(beam.B[0], beam.B[1], beam.B[2], 2 * id + 1);
    lattice->AddBeam(2 * id, 2 * id + 1, id, beam.Radius, beam.Radius);
    ++id;
  }
  return lattice;
}

// The exact distance to the union of beams of constant radius: the least distance to an axis
// segment less that beam's radius.
double UnionDistance(const std::vector<Beam>& beams, const float* p) {
  double best = HUGE_VAL;
  for (const Beam& beam : beams) {
    double d[3];
    double w[3];
    double dd = 0.0;
    double dw = 0.0;
    for (int c = 0; c < 3; ++c) {
      d[c] = beam.B[c] - beam.A[c];
      w[c] = p[c] - beam.A[c];
      dd += d[c] * d[c];
      dw += d[c] * w[c];
    }
    const double t = dd > 0.0 ? std::clamp(dw / dd, 0.0, 1.0) : 0.0;
    double r2 = 0.0;
    for (int c = 0; c < 3; ++c) {
      r2 += (w[c] - t * d[c]) * (w[c] - t * d[c]);
    }
    best = std::min(best, std::sqrt(r2) - beam.Radius);
  }
  return best;
}

// The beams of a joined block of n^3 bcc cells of edge 1, as MeshFixtures::BccBlock builds it.
std::vector<Beam> BccBeams(int n, double radius) {
  std::vector<Beam> beams;
  for (int k = 0; k < n; ++k) {
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < n; ++i) {
        for (int c = 0; c < 8; ++c) {
          beams.push_back(
              {{i + 0.5, j + 0.5, k + 0.5},
               {double(i + (c & 1)), double(j + (c >> 1 & 1)), double(k + (c >> 2 & 1))},
               radius});
        }
      }
    }
  }
  return beams;
}

// Five beams of octet cells of edge 4 cut at the surface of a sphere of radius 10 by a fill,
// their rounded ends overlapping: at voxel 0.1 a sample in the crevice between the ends lies
// outside with its six neighbours inside, and the extraction closes a surface around it.
const std::vector<Beam> CutEnds = {
    {{8.0, 0.0, -4.0}, {8.0, 1.7316469098941158, -5.731646909894116}, 0.4},
    {{8.0, 4.0, -4.0}, {8.0, 2.6098068761285402, -5.39019312387146}, 0.4},
    {{7.789223228824828, 1.7892232288248284, -6.0}, {6.0, 0.0, -6.0}, 0.4},
    {{7.633908927271389, 2.3660910727286106, -6.0}, {6.0, 4.0, -6.0}, 0.4},
    {{7.850224530858039, 2.0, -5.850224530858039}, {6.0, 2.0, -4.0}, 0.4},
};

// How far a mesh lies from the union of beams: its farthest vertex, its farthest triangle
// centre, and the share of triangles whose centre lies beyond bound.
struct Deviation {
  double Vertices = 0.0;
  double Centres = 0.0;
  double Beyond = 0.0;
};
Deviation DeviationOf(const LatticeMesh::SurfaceMesh& mesh, const std::vector<Beam>& beams,
                      double bound) {
  Deviation deviation;
  for (std::size_t v = 0; v < mesh.NumPoints(); ++v) {
    deviation.Vertices =
        std::max(deviation.Vertices, std::fabs(UnionDistance(beams, &mesh.Points[3 * v])));
  }
  std::size_t beyond = 0;
  for (std::size_t t = 0; t < mesh.NumTriangles(); ++t) {
    float centre[3] = {0.0f, 0.0f, 0.0f};
    for (std::size_t k = 0; k < 3; ++k) {
      for (std::size_t c = 0; c < 3; ++c) {
        centre[c] += mesh.Points[3 * std::size_t{mesh.Triangles[3 * t + k]} + c] / 3.0f;
      }
    }
    const double distance = std::fabs(UnionDistance(beams, centre));
    deviation.Centres = std::max(deviation.Centres, distance);
    beyond += distance > bound ? 1 : 0;
  }
  deviation.Beyond = static_cast<double>(beyond) / static_cast<double>(mesh.NumTriangles());
  return deviation;
}

TEST(LightMeshTest, ShellsAreSortedIntoTheBodyPiecesAndVoids) {
  std::vector<Beam> apart = CutEnds;
  apart.push_back({{0.0, 0.0, 0.0}, {0.0, 0.0, 0.3}, 0.15});
  struct Case {
    const char* Name;
    std::vector<Beam> Beams;
    double MinPieceVolume, MinVoidVolume;
    std::uint64_t Shells, DroppedPieces;
    bool FilledVoids;
    std::size_t Warnings;
  };
  const Case cases[] = {
      {"crevices filled", CutEnds, 0.0, 0.0, 1, 0, true, 0},
      {"crevices kept", CutEnds, 0.0, -1.0, 0, 0, false, 1},
      {"a piece apart kept", apart, 0.0, 0.0, 2, 0, true, 1},
      {"a piece apart dropped", apart, 0.1, 0.0, 1, 1, true, 0},
  };
  for (const Case& c : cases) {
    const auto lattice = LatticeOf(c.Beams);
    MeshSettings settings;
    settings.VoxelSize = 0.1;
    settings.MinPieceVolume = c.MinPieceVolume;
    settings.MinVoidVolume = c.MinVoidVolume;
    const auto [mesh, report] = MeshLattice(*lattice, settings);
    EXPECT_TRUE(report.Check.IsClosedManifold()) << c.Name << ": " << report.Check.Describe();
    if (c.Shells > 0) {
      EXPECT_EQ(report.Check.Shells, c.Shells) << c.Name;
    } else {
      // The extraction's one-voxel voids, kept: each a shell of its own.
      EXPECT_GT(report.Check.Shells, 1u) << c.Name;
      EXPECT_FALSE(report.Voids.empty()) << c.Name;
      ASSERT_FALSE(report.Warnings().empty()) << c.Name;
      EXPECT_EQ(report.Warnings()[0].find("the mesh has " + std::to_string(report.Check.Shells) +
                                          " shells"),
                0u)
          << c.Name << ": " << report.Warnings()[0];
    }
    EXPECT_EQ(report.DroppedPieces, c.DroppedPieces) << c.Name;
    EXPECT_EQ(report.FilledVoids > 0, c.FilledVoids) << c.Name;
    EXPECT_LT(report.FilledVoidVolume, 1e-3 * std::max<double>(1, report.FilledVoids)) << c.Name;
    EXPECT_EQ(report.Warnings().size(), c.Warnings) << c.Name;
    EXPECT_NEAR(report.Volume, mesh.EnclosedVolume(), 1e-9 * report.Volume);
  }
}

TEST(LightMeshTest, DefaultMeshIsFiveTimesLighterThanTheExtractionAndWithinOnePercent) {
  const double radius = 0.1;
  const auto block = MeshFixtures::BccBlock(3, radius);
  const std::vector<Beam> beams = BccBeams(3, radius);
  const double exact = MeshFixtures::MonteCarloVolume(*block, 400000);

  // Every voxel's polygons, as the extraction alone gives them.
  MeshSettings full;
  full.Adaptivity = 0.0;
  const LatticeMesh::SurfaceMesh extracted =
      LatticeMesh::LatticeLevelSet::Rasterise(*block, full).Extract(0.0);

  const auto [mesh, report] = MeshLattice(*block, MeshSettings());
  std::printf("extraction: %zu triangles, volume off by %.3f%%; default: %llu triangles, off by "
              "%.3f%%, measured error %.4g of %.4g allowed\n",
              extracted.NumTriangles(), 100.0 * (extracted.EnclosedVolume() / exact - 1.0),
              static_cast<unsigned long long>(report.Triangles),
              100.0 * (report.Volume / exact - 1.0), report.MeasuredError, report.MaxError);
  EXPECT_GE(static_cast<double>(extracted.NumTriangles()) / report.Triangles, 5.0);
  EXPECT_NEAR(report.Volume / exact, 1.0, 0.01);
  ASSERT_TRUE(report.Check.IsClosedManifold()) << report.Check.Describe();
  EXPECT_EQ(report.Check.Shells, 1u);
  EXPECT_TRUE(report.Warnings().empty());

  // Against the exact union: every vertex and every triangle's centre within the bound.
  const Deviation ours = DeviationOf(mesh, beams, report.MaxError);
  std::printf("vertices within %.4g, centres within %.4g of the union (bound %.4g)\n",
              ours.Vertices, ours.Centres, report.MaxError);
  EXPECT_LT(ours.Vertices, report.MaxError);
  EXPECT_LT(ours.Centres, report.MaxError);

  // Debian's admesh reads it as one part with nothing to repair.
  EXPECT_EQ(MeshFixtures::AdmeshFaults(MeshFixtures::AdmeshOf(LATTICEMESH_ADMESH, mesh, "light")),
            "");
}

TEST(LightMeshTest, AdaptivityKeepsTheVolumeUpToItsBound) {
  const auto block = MeshFixtures::BccBlock(2, 0.1);
  const double exact = MeshFixtures::MonteCarloVolume(*block, 200000);
  std::uint64_t previous = 0;
  for (const double adaptivity : {0.0, 0.1, 0.3, 0.5}) {
    MeshSettings settings;
    settings.Adaptivity = adaptivity;
    settings.MaxError = 0.0;
    const MeshReport report = MeshLattice(*block, settings).Report;
    std::printf("adaptivity %.1f: %llu triangles, volume off by %.3f%%\n", adaptivity,
                static_cast<unsigned long long>(report.Triangles),
                100.0 * (report.Volume / exact - 1.0));
    EXPECT_NEAR(report.Volume / exact, 1.0, 0.01) << adaptivity;
    EXPECT_TRUE(report.Check.IsClosedManifold()) << adaptivity;
    if (previous > 0) {
      EXPECT_LT(report.Triangles, previous) << adaptivity;
    }
    previous = report.Triangles;
  }
}

TEST(LightMeshTest, VoxelsThatCannotResolveTheBeamsAreRefused) {
  const auto block = MeshFixtures::BccBlock(2, 0.1);
  struct Case {
    const char* Name;
    double Voxel, Adaptivity, MaxError;
    std::uint64_t MemoryLimit;
    const char* Message;
  };
  const Case cases[] = {
      {"voxel at the radius", 0.1, 0.3, 0.25, 0, "not below the smallest beam radius 0.1"},
      {"voxel far above it", 1e6, 0.3, 0.25, 0, "the beams would break apart"},
      {"adaptivity past its bound", 0.025, 0.6, 0.25, 0, "from 0 to 0.5"},
      {"negative error", 0.025, 0.3, -1.0, 0, "largest error"},
      {"no tile fits the memory", 0.001, 0.3, 0.25, 4096, "raise the memory limit"},
  };
  for (const Case& c : cases) {
    MeshSettings settings;
    settings.VoxelSize = c.Voxel;
    settings.Adaptivity = c.Adaptivity;
    settings.MaxError = c.MaxError;
    settings.MemoryLimit = c.MemoryLimit;
    const std::string refusal = MeshFixtures::RefusalOf(*block, settings);
    EXPECT_NE(refusal.find(c.Message), std::string::npos)
        << c.Name << ": " << (refusal.empty() ? "no refusal" : refusal);
  }
}

} // namespace
