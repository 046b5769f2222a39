// The manifold check on small meshes, each broken in one way.
#include "MeshCheck.h"
#include "StlWriting.h"
#include "SurfaceMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using LatticeMesh::CheckMesh;
using LatticeMesh::MeshCheck;
using LatticeMesh::SurfaceMesh;

// A unit tetrahedron, outwards, shifted by offset along x.
void AddTetrahedron(SurfaceMesh& mesh, float offset) {
  // Taken before the points are added, so that the corner numbers below refer to this tetrahedron
  // and not to an earlier one.
  const auto base = static_cast<std::uint32_t>(mesh.NumPoints());
  mesh.Points.insert(mesh.Points.end(),
                     {offset, 0, 0, offset + 1, 0, 0, offset, 1, 0, offset, 0, 1});
  // Four faces, counter-clockwise seen from outside. Each edge is thus run once in each direction,
  // and the enclosed volume is positive.
  for (std::uint32_t corner : {0u, 2u, 1u, 0u, 1u, 3u, 0u, 3u, 2u, 1u, 2u, 3u}) {
    mesh.Triangles.push_back(base + corner);
  }
}

TEST(MeshCheckTest, ClosedTetrahedraPassAndMeasure) {
  SurfaceMesh mesh;
  AddTetrahedron(mesh, 0);
  // A shift of 3 leaves a gap between the unit solids, and they share no points: two shells.
  AddTetrahedron(mesh, 3);
  const MeshCheck check = CheckMesh(mesh);
  EXPECT_TRUE(check.IsClosedManifold()) << check.Describe();
  EXPECT_EQ(check.Shells, 2u);
  EXPECT_EQ(check.Describe(), "closed and manifold, 2 shells");
  EXPECT_NEAR(mesh.EnclosedVolume(), 2.0 / 6.0, 1e-12);
  // Each has three right-angled faces of area 1/2 and a slanted one of side sqrt 2, area sqrt 3 /
  // 2.
  EXPECT_NEAR(mesh.SurfaceArea(), 2 * (1.5 + std::sqrt(3.0) / 2), 1e-6);
  mesh.Flip();
  EXPECT_NEAR(mesh.EnclosedVolume(), -2.0 / 6.0, 1e-12);
}

TEST(MeshCheckTest, EachFaultIsCounted) {
  struct Fault {
    const char* Name;
    void (*Break)(SurfaceMesh&);
    std::uint64_t MeshCheck::*Counter;
    std::uint64_t Expected;
  };
  // Removing the last face leaves its three edges with one triangle each. Swapping two corners
  // makes a face run its three edges the same way as its neighbours do.
  const Fault faults[] = {
      {"a face removed", [](SurfaceMesh& m) { m.Triangles.resize(9); }, &MeshCheck::OpenEdges, 3},
      {"a face turned over", [](SurfaceMesh& m) { std::swap(m.Triangles[1], m.Triangles[2]); },
       &MeshCheck::BackwardsEdges, 3},
      {"a fin on an edge",
       [](SurfaceMesh& m) {
         // The fin is two opposite triangles on the new point 4, so its free edges pair up with
         // each other and only edge 0-1, now in four triangles, is at fault.
         m.Points.insert(m.Points.end(), {0.5f, -1, 0});
         m.Triangles.insert(m.Triangles.end(), {0, 1, 4, 1, 0, 4});
       },
       &MeshCheck::SharedEdges, 1},
      {"a repeated corner",
       [](SurfaceMesh& m) {
         m.Triangles.insert(m.Triangles.end(), {0, 0, 1});
       },
       &MeshCheck::DegenerateTriangles, 1},
      {"collinear corners",
       [](SurfaceMesh& m) {
         // Point 4 lies in line with corners 0 and 1: three different corners, yet no area.
         m.Points.insert(m.Points.end(), {2, 0, 0});
         m.Triangles.insert(m.Triangles.end(), {0, 1, 4});
       },
       &MeshCheck::DegenerateTriangles, 1},
  };
  for (const Fault& fault : faults) {
    SurfaceMesh mesh;
    AddTetrahedron(mesh, 0);
    fault.Break(mesh);
    const MeshCheck check = CheckMesh(mesh);
    EXPECT_FALSE(check.IsClosedManifold()) << fault.Name;
    EXPECT_EQ(check.*fault.Counter, fault.Expected) << fault.Name << ": " << check.Describe();
  }
}

TEST(MeshCheckTest, StlBytesHoldHeaderCountNormalsAndCorners) {
  SurfaceMesh mesh;
  AddTetrahedron(mesh, 0);
  const std::vector<std::uint8_t> bytes = LatticeMesh::BinaryStlBytes(mesh, "solid part");
  // 80 bytes of header and 4 of count, then 50 for each of the four triangles.
  ASSERT_EQ(bytes.size(), 84u + 4 * 50);
  // A header starting with "solid" would read as text STL.
  EXPECT_NE(std::memcmp(bytes.data(), "solid", 5), 0);
  EXPECT_EQ(bytes[80] | bytes[81] << 8 | bytes[82] << 16 | bytes[83] << 24, 4);
  const auto floatAt = [&bytes](std::size_t offset) {
    // Widened before shifting, so the top byte cannot overflow a signed int.
    const std::uint32_t bits =
        std::uint32_t{bytes[offset]} | std::uint32_t{bytes[offset + 1]} << 8 |
        std::uint32_t{bytes[offset + 2]} << 16 | std::uint32_t{bytes[offset + 3]} << 24;
    float value = 0;
    std::memcpy(&value, &bits, 4);
    return value;
  };
  // The first face (0, 2, 1) lies in z = 0 and faces down; its second corner is (0, 1, 0).
  EXPECT_EQ(floatAt(84 + 8), -1.0f);
  EXPECT_EQ(floatAt(84 + 24 + 4), 1.0f);
  // The slanted face (1, 2, 3) faces (1, 1, 1) / sqrt 3.
  EXPECT_NEAR(floatAt(84 + 150), 1 / std::sqrt(3.0f), 1e-6);
}

} // namespace
