// A lattice shaped by the part it fills: clipped to it, inside a skin whose thickness rays measure,
// with drain holes that open its space; the result read by Debian's admesh and sliced by a real
// slicer without repair.
#include "LatticeMeshing.h"
#include "MeshError.h"
#include "MeshFixtures.h"
#include "StlWriting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using LatticeMesh::MeshLattice;
using LatticeMesh::MeshReport;
using LatticeMesh::MeshSettings;
using LatticeMesh::SurfaceMesh;

// Must stay a whole number: it is also cast to int as the number of unit cells along a side, so
// that the 2 x 2 x 2 block exactly fills the cube.
constexpr double Edge = 2.0;
constexpr double Voxel = 0.04;
constexpr double Radius = 0.1;
constexpr double Thickness = 0.2;

// The cube [0, Edge]^3 as twelve triangles, turned inwards: orientation must not matter.
SurfaceMesh Cube() {
  SurfaceMesh cube;
  // Bits 0, 1 and 2 of v choose x, y and z: corner 5 (binary 101) lies at (2, 0, 2). The triangle
  // indices below rely on this numbering.
  for (int v = 0; v < 8; ++v) {
    cube.Points.insert(cube.Points.end(),
                       {static_cast<float>(Edge * (v & 1)), static_cast<float>(Edge * (v >> 1 & 1)),
                        static_cast<float>(Edge * (v >> 2 & 1))});
  }
  // Two triangles per face. The first, 0 1 3, lies in z = 0 and runs (0,0,0), (2,0,0), (2,2,0), so
  // its normal points to +z, into the cube.
  cube.Triangles = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                    2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
  return cube;
}

// Overwrites both arrays, so a caller may reuse them for another mesh. A mesh without points
// leaves low at +infinity and high at -infinity.
void Bounds(const SurfaceMesh& mesh, double (&low)[3], double (&high)[3]) {
  for (int c = 0; c < 3; ++c) {
    low[c] = HUGE_VAL;
    high[c] = -HUGE_VAL;
  }
  for (std::size_t v = 0; v < mesh.NumPoints(); ++v) {
    for (std::size_t c = 0; c < 3; ++c) {
      low[c] = std::min(low[c], static_cast<double>(mesh.Points[3 * v + c]));
      high[c] = std::max(high[c], static_cast<double>(mesh.Points[3 * v + c]));
    }
  }
}

// The distances along the ray from origin in direction at which it crosses mesh, in order.
std::vector<double> Crossings(const SurfaceMesh& mesh, const double (&origin)[3],
                              const double (&direction)[3]) {
  // Each triangle is tested by the Möller-Trumbore method: u and v are the barycentric coordinates
  // of the hit, and the distance is in units of direction's length, hence a true length only for a
  // unit direction.
  std::vector<double> hits;
  for (std::size_t t = 0; t < mesh.NumTriangles(); ++t) {
    double p[3][3];
    for (std::size_t k = 0; k < 3; ++k) {
      for (std::size_t c = 0; c < 3; ++c) {
        p[k][c] = mesh.Points[3 * std::size_t{mesh.Triangles[3 * t + k]} + c];
      }
    }
    double e1[3], e2[3], s[3];
    for (int c = 0; c < 3; ++c) {
      e1[c] = p[1][c] - p[0][c];
      e2[c] = p[2][c] - p[0][c];
      s[c] = origin[c] - p[0][c];
    }
    const double h[3] = {direction[1] * e2[2] - direction[2] * e2[1],
                         direction[2] * e2[0] - direction[0] * e2[2],
                         direction[0] * e2[1] - direction[1] * e2[0]};
    const double a = e1[0] * h[0] + e1[1] * h[1] + e1[2] * h[2];
    // The determinant vanishes when the ray runs parallel to the triangle or the triangle has no
    // area; dividing by it would give meaningless coordinates. Its sign is not tested, so
    // triangles facing either way count.
    if (std::fabs(a) < 1e-14) {
      continue;
    }
    const double u = (s[0] * h[0] + s[1] * h[1] + s[2] * h[2]) / a;
    const double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2],
                         s[0] * e1[1] - s[1] * e1[0]};
    const double v = (direction[0] * q[0] + direction[1] * q[1] + direction[2] * q[2]) / a;
    const double distance = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / a;
    // The limits include the triangle's border, so a ray exactly through an edge shared by two
    // triangles can be listed twice. Hits behind the origin are dropped.
    if (u >= 0.0 && v >= 0.0 && u + v <= 1.0 && distance > 0.0) {
      hits.push_back(distance);
    }
  }
  std::sort(hits.begin(), hits.end());
  return hits;
}

using Shaped = LatticeMesh::MeshResult;

// A skin of 0 only clips the lattice to the cube. The drain diameter is set even when holes is 0.
Shaped MeshCube(double skin, int holes) {
  const auto block = MeshFixtures::BccBlock(static_cast<int>(Edge), Radius);
  MeshSettings settings;
  settings.VoxelSize = Voxel;
  settings.Part = Cube();
  settings.SkinThickness = skin;
  settings.DrainHoles = holes;
  settings.DrainDiameter = 0.4;
  return MeshLattice(*block, settings);
}

// Folds standard error into the output, so that callers can search everything the program said. A
// non-zero exit status puts "failed: " in front, which the slicing check below looks for.
std::string RunCommand(const std::string& command) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  std::string output;
  if (pipe == nullptr) {
    return output;
  }
  char buffer[4096];
  std::size_t got = 0;
  // Reads to the end of the stream before pclose, so that the program can finish writing and its
  // exit status reflects its own result.
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    output.append(buffer, got);
  }
  return pclose(pipe) == 0 ? output : "failed: " + output;
}

TEST(PartTest, TheLatticeIsClippedToItsPart) {
  const Shaped clipped = MeshCube(0.0, 0);
  ASSERT_TRUE(clipped.Report.Check.IsClosedManifold()) << clipped.Report.Check.Describe();
  const double voxel = clipped.Report.VoxelSize;
  double low[3], high[3];
  Bounds(clipped.Mesh, low, high);
  for (int c = 0; c < 3; ++c) {
    EXPECT_GE(low[c], -voxel) << c;
    EXPECT_LE(high[c], Edge + voxel) << c;
  }
  // Unclipped, the nodes' spheres on the faces reach out by the radius.
  const auto block = MeshFixtures::BccBlock(static_cast<int>(Edge), Radius);
  MeshSettings unclipped;
  unclipped.VoxelSize = Voxel;
  Bounds(MeshLattice(*block, unclipped).Mesh, low, high);
  // Shows that the bounds above come from clipping: the unclipped corner spheres reach about -0.1,
  // well past this limit of -0.05.
  EXPECT_LT(low[0], -0.5 * Radius);
  // 2 x 2 x 2 = 8, and positive although the cube's triangles face inwards.
  EXPECT_NEAR(clipped.Report.ReferenceVolume, Edge * Edge * Edge, 1e-6);
}

TEST(PartTest, TheSkinHasItsThicknessAndEnclosesTheLatticeUntilDrained) {
  const Shaped closed = MeshCube(Thickness, 0);
  const MeshReport& report = closed.Report;
  ASSERT_TRUE(report.Check.IsClosedManifold()) << report.Check.Describe();
  const double voxel = report.VoxelSize;
  // The skin's outside and the wall of the lattice's space, which nothing drains.
  EXPECT_EQ(report.Check.Shells, 2u);
  // Stops the test here if there is no void, since Voids[0] is read next.
  ASSERT_EQ(report.Voids.size(), 1u);
  // 1.6 cubed is 4.096. The beams take up part of that space, so the void must be smaller, yet
  // more than half of it, 2.048.
  const double inner = std::pow(Edge - 2.0 * Thickness, 3);
  EXPECT_GT(report.Voids[0], 0.5 * inner);
  EXPECT_LT(report.Voids[0], inner);
  ASSERT_EQ(report.Warnings().size(), 1u);
  EXPECT_NE(report.Warnings()[0].find("1 enclosed void"), std::string::npos)
      << report.Warnings()[0];

  // Rays into every face between the beams' ends cross the skin twice, the thickness apart.
  std::mt19937 random(7);
  // Keeps rays 0.35 to 0.65 across each cell, clear of the beams where they meet the skin. At
  // (0.35, 0.35) and depth 0.2 the nearest half diagonal's axis is about 0.122 away, more than the
  // radius of 0.1.
  std::uniform_real_distribution<double> jitter(-0.15, 0.15);
  std::size_t rays = 0;
  std::size_t within = 0;
  double worst = 0.0;
  for (int axis = 0; axis < 3; ++axis) {
    for (int side = 0; side < 2; ++side) {
      for (int i = 0; i < static_cast<int>(Edge); ++i) {
        for (int j = 0; j < static_cast<int>(Edge); ++j) {
          for (int sample = 0; sample < 40; ++sample) {
            double origin[3];
            double direction[3] = {0.0, 0.0, 0.0};
            // Starts one unit outside the face, so the first two hits are expected near 1.0 and
            // 1.2; later ones belong to beams or the far skin and are ignored.
            origin[axis] = side == 0 ? -1.0 : Edge + 1.0;
            direction[axis] = side == 0 ? 1.0 : -1.0;
            origin[(axis + 1) % 3] = i + 0.5 + jitter(random);
            origin[(axis + 2) % 3] = j + 0.5 + jitter(random);
            const std::vector<double> hits = Crossings(closed.Mesh, origin, direction);
            // Counts the ray before looking at its hits, so one that crosses fewer than twice
            // makes within fall short of rays, 3 x 2 x 2 x 2 x 40 = 960 in all.
            ++rays;
            if (hits.size() >= 2) {
              const double error = std::fabs(hits[1] - hits[0] - Thickness);
              worst = std::max(worst, error);
              within += error <= voxel ? 1 : 0;
            }
          }
        }
      }
    }
  }
  std::printf("%zu of %zu rays find the skin within a voxel of %g thick (worst off by %.4g)\n",
              within, rays, Thickness, worst);
  EXPECT_EQ(within, rays);

  // Two holes at the bottom open the lattice's space: one shell, no void.
  const Shaped drained = MeshCube(Thickness, 2);
  ASSERT_TRUE(drained.Report.Check.IsClosedManifold()) << drained.Report.Check.Describe();
  // Through the holes, the wall of the inner space joins the outside surface, so the two shells
  // become one.
  EXPECT_EQ(drained.Report.Check.Shells, 1u);
  EXPECT_TRUE(drained.Report.Voids.empty());
  EXPECT_TRUE(drained.Report.Warnings().empty());
  EXPECT_LT(drained.Report.Volume, report.Volume);

  // Debian's admesh finds one part and nothing to repair; the slicer slices it as it is.
  const std::string path = MeshFixtures::TemporaryPath("drained.stl");
  ASSERT_TRUE(MeshFixtures::WriteStl(drained.Mesh, path)) << path;
  EXPECT_EQ(MeshFixtures::AdmeshFaults(MeshFixtures::RunAdmesh(LATTICEMESH_ADMESH, path)), "");

  const std::string slicer = LATTICEMESH_SLICER;
  // Checked only after admesh has run, so its verdict is reported even without a slicer. FAIL
  // leaves the test at once, which is why the STL file is removed first.
  if (slicer.empty() || slicer.find("NOTFOUND") != std::string::npos) {
    std::remove(path.c_str());
    FAIL() << "prusa-slicer is not installed (bash scripts/install-deps.sh mesh)";
  }
  // A data folder of its own keeps the user's slicer settings out of the result.
  const std::string data = MeshFixtures::TemporaryPath("slicer");
  const std::string gcode = MeshFixtures::TemporaryPath("drained.gcode");
  const std::string info =
      RunCommand("'" + slicer + "' --datadir '" + data + "' --info '" + path + "'");
  EXPECT_NE(info.find("manifold = yes"), std::string::npos) << info;
  // The two spaces after the equals sign are part of the text being matched.
  EXPECT_NE(info.find("number_of_parts =  1"), std::string::npos) << info;
  EXPECT_EQ(info.find("needed_repair"), std::string::npos) << info;
  const std::string sliced = RunCommand("'" + slicer + "' --datadir '" + data +
                                        "' --export-gcode '" + path + "' --output '" + gcode + "'");
  EXPECT_EQ(sliced.find("failed"), std::string::npos) << sliced;
  EXPECT_EQ(sliced.find("repair"), std::string::npos) << sliced;
  std::ifstream file(gcode);
  // A G-code file that was never written reads as empty text, so the layer check below fails.
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find(";LAYER_CHANGE"), std::string::npos) << sliced;
  std::remove(path.c_str());
  std::remove(gcode.c_str());
  // The slicer may have filled this folder, and std::remove does not delete a folder with
  // contents.
  RunCommand("rm -rf '" + data + "'");
}

TEST(PartTest, BadSkinsAndHolesAreRefused) {
  const auto block = MeshFixtures::BccBlock(1, Radius);
  // One bad setting per case. Message is a fragment of the expected refusal, so the rest of the
  // wording may change freely.
  struct Case {
    const char* Name;
    bool Part;
    double Skin;
    int Holes;
    double Diameter;
    double Up[3];
    const char* Message;
  };
  const Case cases[] = {
      {"a skin without a part", false, 0.2, 0, 0.0, {0, 0, 1}, "need the part"},
      {"a skin thinner than two voxels", true, 0.01, 0, 0.0, {0, 0, 1}, "at least two voxels"},
      {"holes without a skin", true, 0.0, 2, 0.4, {0, 0, 1}, "give its thickness"},
      {"holes too narrow", true, 0.2, 2, 0.01, {0, 0, 1}, "diameter"},
      {"no build direction", true, 0.2, 2, 0.4, {0, 0, 0}, "build direction"},
      {"a NaN build direction", true, 0.2, 2, 0.4, {NAN, 0, 1}, "build direction"},
  };
  for (const Case& c : cases) {
    MeshSettings settings;
    if (c.Part) {
      settings.Part = Cube();
    }
    settings.SkinThickness = c.Skin;
    settings.DrainHoles = c.Holes;
    settings.DrainDiameter = c.Diameter;
    std::copy(c.Up, c.Up + 3, settings.BuildDirection);
    const std::string refusal = MeshFixtures::RefusalOf(*block, settings);
    // A lattice that meshes gives an empty refusal, in which no fragment is found, so accepting a
    // bad setting fails here too.
    EXPECT_NE(refusal.find(c.Message), std::string::npos)
        << c.Name << ": " << (refusal.empty() ? "no refusal" : refusal);
  }
}

} // namespace
