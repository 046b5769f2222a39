// Reading solids: STL (binary and ASCII) files the test writes, and the one-line errors
// for files that hold no fillable solid.
#include "DesignError.h"
#include "MeshSolid.h"
#include "StlReading.h"
#include "TestSolids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using LatticeDesign::DesignError;
using LatticeDesign::MeshSolid;
using LatticeDesign::ParseStl;
using LatticeDesign::ReadStl;
using LatticeDesign::TriangleMesh;
using Point = TriangleMesh::Point;

std::string ScratchPath(const std::string& name) {
  return testing::TempDir() + "mesh_reading_" + std::to_string(::getpid()) + "_" + name;
}

// Whether both meshes have the same triangles in the same order, corner by corner within
// tolerance (the files hold 32-bit floats).
testing::AssertionResult SameTriangles(const TriangleMesh& a, const TriangleMesh& b,
                                       double tolerance) {
  if (a.Triangles().size() != b.Triangles().size()) {
    return testing::AssertionFailure()
           << a.Triangles().size() << " triangles against " << b.Triangles().size();
  }
  for (std::size_t t = 0; t < a.Triangles().size(); ++t) {
    for (std::size_t corner = 0; corner < 3; ++corner) {
      const Point& p = a.Vertices()[a.Triangles()[t][corner]];
      const Point& q = b.Vertices()[b.Triangles()[t][corner]];
      for (std::size_t axis = 0; axis < 3; ++axis) {
        if (!(std::fabs(p[axis] - q[axis]) <= tolerance)) {
          return testing::AssertionFailure() << "triangle " << t << " corner " << corner
                                             << " differs: " << p[axis] << " against " << q[axis];
        }
      }
    }
  }
  return testing::AssertionSuccess();
}

TEST(MeshReading, StlBinaryAndAsciiReadAlike) {
  const TriangleMesh sphere = TestSolids::Sphere({0.5, -0.25, 2.0}, 1.5, 8, 12);
  const TriangleMesh binary = ParseStl(TestSolids::BinaryStl(sphere), "binary");
  const TriangleMesh ascii = ParseStl(TestSolids::AsciiStl(sphere), "ascii");
  // Corners shared in the mesh are shared again after reading: the mesh is closed.
  EXPECT_EQ(binary.Vertices().size(), sphere.Vertices().size());
  EXPECT_EQ(binary.OpenEdgeCount(), 0u);
  EXPECT_TRUE(SameTriangles(binary, sphere, 1e-6));
  EXPECT_TRUE(SameTriangles(ascii, sphere, 1e-6));
  EXPECT_EQ(ascii.Triangles(), binary.Triangles());

  const std::string stlPath = ScratchPath("sphere.stl");
  TestSolids::WriteFile(stlPath, TestSolids::BinaryStl(sphere));
  EXPECT_TRUE(SameTriangles(ReadStl(stlPath), sphere, 1e-6));
  std::remove(stlPath.c_str());
}

// What reading and checking a file's bytes says, or "" when it gives a solid.
std::string ErrorOf(const std::string& bytes) {
  try {
    const MeshSolid solid(ParseStl(bytes, "part.stl"), "part.stl");
  } catch (const DesignError& error) {
    return error.what();
  }
  return "";
}

TEST(MeshReading, DamagedOpenAndEmptyMeshesGiveOneClearLine) {
  TriangleMesh open = TestSolids::Box({0, 0, 0}, {1, 1, 1});
  TriangleMesh withHole;
  for (const Point& p : open.Vertices()) {
    withHole.AddVertex(p);
  }
  for (std::size_t t = 1; t < open.Triangles().size(); ++t) {
    withHole.AddTriangle(open.Triangles()[t]);
  }
  std::string overcounted = TestSolids::BinaryStl(open);
  overcounted[80] = '\x40';
  overcounted[81] = '\x42';
  overcounted[82] = '\x0F'; // 1 000 000 triangles claimed, 12 held
  const std::string good = TestSolids::AsciiStl(open);
  std::string nan = good;
  nan.replace(nan.find("vertex ") + 7, 1, "nan");

  struct Case {
    const char* Name;
    std::string Bytes;
    const char* Says;
  };
  const Case cases[] = {
      {"empty file", "", "not an STL file (0 bytes"},
      {"no triangles", "solid nothing\nendsolid nothing\n", "the mesh has no triangles"},
      {"open box", TestSolids::BinaryStl(withHole), "not closed: 3 edges are not shared"},
      {"overcounted header", overcounted, "counts 1000000 triangles (50000084 bytes)"},
      {"cut short", good.substr(0, good.size() / 2), "expected"},
      {"not a number", good.substr(0, good.find("vertex ") + 7) + "x1 2 3", "expected a number"},
      {"not finite", nan, "not a finite number"},
      {"binary noise", std::string(200, '\x7F'), "not an STL file"},
  };
  for (const Case& test : cases) {
    const std::string error = ErrorOf(test.Bytes);
    EXPECT_NE(error.find(test.Says), std::string::npos) << test.Name << ": " << error;
    EXPECT_EQ(error.rfind("part.stl", 0), 0u) << test.Name << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << test.Name << ": " << error;
  }
  EXPECT_EQ(ErrorOf(good), "");

  EXPECT_THROW(ReadStl(ScratchPath("missing.stl")), DesignError);
}

// ASCII files as other writers write them: explicit plus signs, an upper-case header, several
// solids in one file (each a shell of one part). Every one reads as the same triangles as the
// plain file does.
TEST(MeshReading, AsciiStlAsItsWritersWriteItReadsWhole) {
  const TriangleMesh box = TestSolids::Box({-1, 0, 2}, {1, 1, 3});
  const TriangleMesh two = TestSolids::Joined(box, TestSolids::Box({4, 4, 4}, {5, 6, 7}));
  const std::string plain = TestSolids::AsciiStl(box);
  std::string signed_ = plain;
  for (std::string::size_type at = signed_.find("vertex 1 "); at != std::string::npos;
       at = signed_.find("vertex 1 ", at + 1)) {
    signed_.replace(at, 9, "vertex +1.0E+00 ");
  }
  std::string upper = plain;
  for (const char* word :
       {"solid", "facet normal", "outer loop", "vertex", "endloop", "endfacet"}) {
    std::string big = word;
    std::transform(big.begin(), big.end(), big.begin(), ::toupper);
    for (std::string::size_type at = upper.find(word); at != std::string::npos;
         at = upper.find(word, at + 1)) {
      upper.replace(at, big.size(), big);
    }
  }
  const std::string second = TestSolids::AsciiStl(TestSolids::Box({4, 4, 4}, {5, 6, 7}));
  struct Case {
    const char* Name;
    std::string Bytes;
    const TriangleMesh* Expected;
  };
  const Case cases[] = {
      {"plus signs and exponents", signed_, &box},
      {"upper-case words", upper, &box},
      {"two solids", plain + second, &two},
      {"two solids, no name", "solid\n" + plain.substr(plain.find("facet")) + second, &two},
  };
  for (const Case& test : cases) {
    try {
      const TriangleMesh read = ParseStl(test.Bytes, test.Name);
      EXPECT_TRUE(SameTriangles(read, *test.Expected, 1e-6)) << test.Name;
      EXPECT_EQ(read.OpenEdgeCount(), 0u) << test.Name;
    } catch (const DesignError& error) {
      ADD_FAILURE() << test.Name << ": " << error.what();
    }
  }
  // What follows the last solid must still be a solid.
  EXPECT_NE(ErrorOf(plain + "facet normal 0 0 0\n").find("expected \"solid\""), std::string::npos)
      << ErrorOf(plain + "facet normal 0 0 0\n");
}

TEST(MeshReading, SolidQueriesMatchTheMeshWhateverItsOrientation) {
  // Points on a grid through a box's corners and edges, where rays run along faces and edges.
  const TriangleMesh box = TestSolids::Box({0, 0, 0}, {2, 2, 2});
  const TriangleMesh sphere = TestSolids::Sphere({0, 0, 0}, 1.0, 12, 24);
  for (const TriangleMesh* mesh : {&box, &sphere}) {
    const MeshSolid outward(*mesh, "outward");
    const MeshSolid inward(TestSolids::Inverted(*mesh), "inward");
    for (int i = -2; i <= 6; ++i) {
      for (int j = -2; j <= 6; ++j) {
        for (int k = -2; k <= 6; ++k) {
          const Point p{0.5 * i - 0.5, 0.5 * j - 0.5, 0.5 * k - 0.5};
          const double distance = TestSolids::SurfaceDistance(*mesh, p);
          EXPECT_NEAR(outward.Distance(p), distance, 1e-12);
          if (distance < 1e-12) {
            EXPECT_TRUE(outward.Near(p, 1e-9));
            continue;
          }
          const bool inside = std::fabs(TestSolids::WindingNumber(*mesh, p)) > 0.5;
          EXPECT_EQ(outward.Inside(p), inside) << p[0] << ", " << p[1] << ", " << p[2];
          EXPECT_EQ(inward.Inside(p), inside) << p[0] << ", " << p[1] << ", " << p[2];
          EXPECT_EQ(outward.SignedDistance(p) < 0, inside);
          EXPECT_EQ(outward.Near(p, distance * 0.999), false);
        }
      }
    }
  }
  // A segment through the box crosses twice; one ending on a face crosses once, at its far end
  // left out.
  const MeshSolid solid(box, "box");
  const std::vector<double> through = solid.Crossings({-1, 1, 1}, {3, 1, 1}, 1e-9);
  ASSERT_EQ(through.size(), 2u);
  EXPECT_NEAR(through[0], 0.25, 1e-12);
  EXPECT_NEAR(through[1], 0.75, 1e-12);
  EXPECT_TRUE(solid.Crossings({1, 1, 1}, {2, 1, 1}, 1e-9).empty());
  // Through an edge and a corner, each shared by several triangles: one crossing each.
  EXPECT_EQ(solid.Crossings({-1, -1, 1}, {1, 1, 1}, 1e-9).size(), 1u);
  EXPECT_EQ(solid.Crossings({-1, -1, -1}, {1, 1, 1}, 1e-9).size(), 1u);
}

} // namespace

namespace {

// The mesh with the triangles at every stride-th index turned over.
TriangleMesh SomeTurnedOver(const TriangleMesh& mesh, std::size_t stride) {
  TriangleMesh turned;
  for (const Point& p : mesh.Vertices()) {
    turned.AddVertex(p);
  }
  for (std::size_t t = 0; t < mesh.Triangles().size(); ++t) {
    const auto& c = mesh.Triangles()[t];
    turned.AddTriangle(t % stride == 0 ? TriangleMesh::Triangle{c[0], c[2], c[1]} : c);
  }
  return turned;
}

} // namespace

// Several shells: the solid is where the winding number is not 0, the union of overlapping
// shells less the cavities turned inward, checked against the winding number summed over every
// triangle. A few triangles written the wrong way round change nothing.
TEST(MeshReading, ShellsOverlapIntoTheirUnionAndCavitiesStayEmpty) {
  const TriangleMesh a = TestSolids::Box({0, 0, 0}, {4, 4, 4});
  const TriangleMesh b = TestSolids::Sphere({4, 2, 2}, 1.7, 10, 16);
  const TriangleMesh hollow =
      TestSolids::Joined(a, TestSolids::Inverted(TestSolids::Box({1, 1, 1}, {3, 3, 3})));
  struct Case {
    const char* Name;
    TriangleMesh Mesh;
    // The mesh whose summed winding number decides inside.
    TriangleMesh Truth;
  };
  const Case cases[] = {
      {"overlapping box and sphere", TestSolids::Joined(a, b), TestSolids::Joined(a, b)},
      {"both inverted", TestSolids::Inverted(TestSolids::Joined(a, b)), TestSolids::Joined(a, b)},
      {"box with a cavity", hollow, hollow},
      {"cavity, all inverted", TestSolids::Inverted(hollow), hollow},
      {"a few triangles turned over", SomeTurnedOver(TestSolids::Joined(a, b), 7),
       TestSolids::Joined(a, b)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const MeshSolid solid(c.Mesh, c.Name);
    int checked = 0;
    for (int i = -1; i <= 12; ++i) {
      for (int j = -1; j <= 8; ++j) {
        for (int k = -1; k <= 8; ++k) {
          const Point p{0.45 * i + 0.013, 0.5 * j + 0.007, 0.5 * k + 0.011};
          if (TestSolids::SurfaceDistance(c.Truth, p) < 1e-6) {
            continue;
          }
          const bool inside = std::fabs(TestSolids::WindingNumber(c.Truth, p)) > 0.5;
          EXPECT_EQ(solid.Inside(p), inside) << p[0] << ", " << p[1] << ", " << p[2];
          ++checked;
        }
      }
    }
    EXPECT_GT(checked, 1000);
  }
  // The overlap itself, inside both shells, and the cavity's centre.
  EXPECT_TRUE(MeshSolid(TestSolids::Joined(a, b), "union").Inside({3.5, 2, 2}));
  EXPECT_FALSE(MeshSolid(hollow, "hollow").Inside({2, 2, 2}));
}

// A mesh that passes every check of its triangles yet bounds no volume is refused, naming why.
TEST(MeshReading, SolidsWithoutVolumeAreRefusedNamingWhy) {
  const TriangleMesh box = TestSolids::Box({0, 0, 0}, {1, 1, 1});
  // What a placement that scales by zero makes: the box's triangles, every corner at one place
  // or in one plane, each vertex still its own.
  const auto squashed = [&](double sx, double sy, double sz) {
    TriangleMesh mesh;
    for (const Point& p : box.Vertices()) {
      mesh.AddVertex({p[0] * sx + 5, p[1] * sy + 5, p[2] * sz + 5});
    }
    for (const auto& t : box.Triangles()) {
      mesh.AddTriangle(t);
    }
    return mesh;
  };
  struct Case {
    const char* Name;
    TriangleMesh Mesh;
    const char* Says;
  };
  const Case cases[] = {
      {"scaled by zero", squashed(0, 0, 0),
       "the solid is flat, with no volume: every vertex has x = 5"},
      {"flat in z", squashed(1, 1, 0), "every vertex has z = 5"},
      {"coincident shells turned opposite ways", TestSolids::Joined(box, TestSolids::Inverted(box)),
       "encloses no volume"},
  };
  for (const Case& c : cases) {
    try {
      const MeshSolid solid(c.Mesh, "part.3mf");
      ADD_FAILURE() << c.Name << ": accepted";
    } catch (const DesignError& error) {
      const std::string what = error.what();
      EXPECT_EQ(what.rfind("part.3mf: ", 0), 0u) << c.Name << ": " << what;
      EXPECT_NE(what.find(c.Says), std::string::npos) << c.Name << ": " << what;
    }
  }
}
