// Reading 3MF solids: a package lib3mf writes is read back where its build item puts it, and a
// file that is no package is refused in one line.
#include "Interrupter.h"
#include "PackageParts.h"
#include "ThreeMfError.h"
#include "ThreeMfReader.h"
#include "TriangleMesh.h"
#include "ZipWriter.h"

#include <Model/COM/NMR_DLLInterfaces.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using LatticeDesign::TriangleMesh;
using Point = TriangleMesh::Point;

std::string ScratchPath(const std::string& name) {
  return testing::TempDir() + "threemf_reading_" + std::to_string(::getpid()) + "_" + name;
}

// A box from lower to upper, its twelve triangles facing outwards.
TriangleMesh Box(const Point& lower, const Point& upper) {
  TriangleMesh box;
  for (int corner = 0; corner < 8; ++corner) {
    box.AddVertex({(corner & 1) ? upper[0] : lower[0], (corner & 2) ? upper[1] : lower[1],
                   (corner & 4) ? upper[2] : lower[2]});
  }
  const TriangleMesh::Triangle faces[12] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6},
                                            {0, 1, 4}, {1, 5, 4}, {2, 6, 3}, {3, 6, 7},
                                            {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  for (const auto& face : faces) {
    box.AddTriangle(face);
  }
  return box;
}

// Writes the mesh as one 3MF object placed by a build item with the transform given, through
// lib3mf's own writer.
void WriteWithLib3mf(const std::string& path, const TriangleMesh& mesh,
                     const NMR::MODELTRANSFORM& transform) {
  NMR::PLib3MFModel* model = nullptr;
  ASSERT_EQ(NMR::lib3mf_createmodel(&model), 0);
  NMR::PLib3MFModelMeshObject* object = nullptr;
  ASSERT_EQ(NMR::lib3mf_model_addmeshobject(model, &object), 0);
  std::vector<NMR::MODELMESHVERTEX> vertices;
  for (const Point& p : mesh.Vertices()) {
    vertices.push_back(
        {{static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])}});
  }
  std::vector<NMR::MODELMESHTRIANGLE> triangles;
  for (const auto& t : mesh.Triangles()) {
    triangles.push_back({{t[0], t[1], t[2]}});
  }
  ASSERT_EQ(NMR::lib3mf_meshobject_setgeometry(
                object, vertices.data(), static_cast<DWORD>(vertices.size()), triangles.data(),
                static_cast<DWORD>(triangles.size())),
            0);
  NMR::MODELTRANSFORM placed = transform;
  NMR::PLib3MFModelBuildItem* item = nullptr;
  ASSERT_EQ(NMR::lib3mf_model_addbuilditem(model, object, &placed, &item), 0);
  NMR::PLib3MFModelWriter* writer = nullptr;
  ASSERT_EQ(NMR::lib3mf_model_querywriter(model, "3mf", &writer), 0);
  ASSERT_EQ(NMR::lib3mf_writer_writetofileutf8(writer, path.c_str()), 0);
  NMR::lib3mf_release(writer);
  NMR::lib3mf_release(item);
  NMR::lib3mf_release(object);
  NMR::lib3mf_release(model);
}

TEST(ThreeMfReading, TheBuildItemPlacesTheMesh) {
  const TriangleMesh box = Box({0.5, -0.25, 2.0}, {1.5, 1.0, 2.75});
  // The 3MF object is the box turned a quarter about z and moved: its build item puts it back.
  TriangleMesh unplaced;
  for (const Point& p : box.Vertices()) {
    unplaced.AddVertex({p[1] - 10.0, -(p[0] - 20.0), p[2] - 30.0});
  }
  for (const auto& t : box.Triangles()) {
    unplaced.AddTriangle(t);
  }
  // x = -y' + 20, y = x' + 10, z = z' + 30.
  const NMR::MODELTRANSFORM transform{{{0, -1, 0, 20}, {1, 0, 0, 10}, {0, 0, 1, 30}}};
  const std::string path = ScratchPath("turned.3mf");
  WriteWithLib3mf(path, unplaced, transform);
  LatticeProgress::Interrupter quiet;
  const TriangleMesh placed = LatticeThreeMf::ReadSolid(path, quiet);
  std::remove(path.c_str());
  ASSERT_EQ(placed.Triangles().size(), box.Triangles().size());
  for (std::size_t t = 0; t < box.Triangles().size(); ++t) {
    for (std::size_t corner = 0; corner < 3; ++corner) {
      const Point& p = placed.Vertices()[placed.Triangles()[t][corner]];
      const Point& q = box.Vertices()[box.Triangles()[t][corner]];
      for (std::size_t axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(p[axis], q[axis], 1e-5) << "triangle " << t << " corner " << corner;
      }
    }
  }
  EXPECT_EQ(placed.OpenEdgeCount(), 0u);
  EXPECT_NEAR(placed.EnclosedVolume(), 1.0 * 1.25 * 0.75, 1e-5);
}

TEST(ThreeMfReading, NoiseIsRefusedInOneLine) {
  const std::string path = ScratchPath("noise.3mf");
  std::ofstream(path, std::ios::binary) << "not a package";
  try {
    LatticeProgress::Interrupter quiet;
    LatticeThreeMf::ReadSolid(path, quiet);
    ADD_FAILURE() << "a file of noise read as 3MF";
  } catch (const LatticeThreeMf::ThreeMfError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("not a readable 3MF file"), std::string::npos) << message;
    EXPECT_EQ(message.rfind(path, 0), 0u) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
  std::remove(path.c_str());
}

// A package of the model XML given, zipped by the library's own archive writer.
std::vector<std::uint8_t> PackageOf(const std::string& model) {
  std::ostringstream out;
  LatticeThreeMf::ZipWriter zip(out);
  ThreeMfFixtures::AddPackageParts(zip);
  zip.AddEntry("3D/3dmodel.model", model);
  zip.Finish();
  const std::string bytes = out.str();
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// Model XML: the unit box as object 1, whatever objects follow, and the build's items.
std::string BoxModel(const std::string& objects, const std::string& items) {
  std::string model = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<model unit=\"millimeter\" "
                      "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\">"
                      "<resources><object id=\"1\" type=\"model\"><mesh><vertices>";
  const TriangleMesh box = Box({0, 0, 0}, {1, 1, 1});
  for (const Point& p : box.Vertices()) {
    model += "<vertex x=\"" + std::to_string(static_cast<int>(p[0])) + "\" y=\"" +
             std::to_string(static_cast<int>(p[1])) + "\" z=\"" +
             std::to_string(static_cast<int>(p[2])) + "\"/>";
  }
  model += "</vertices><triangles>";
  for (const auto& t : box.Triangles()) {
    model += "<triangle v1=\"" + std::to_string(t[0]) + "\" v2=\"" + std::to_string(t[1]) +
             "\" v3=\"" + std::to_string(t[2]) + "\"/>";
  }
  return model + "</triangles></mesh></object>" + objects + "</resources><build>" + items +
         "</build></model>";
}

// count build items, item i placing a component object (two boxes: one moved by (0, 0, 2),
// one turned a quarter about z) at (2i, 0, 0). Past 256 build items and components lib3mf reads
// the package without them; either way every placement is composed the same.
TEST(ThreeMfReading, ItemsAndComponentsComposeAlikeFewOrMany) {
  const std::string pair = "<object id=\"2\" type=\"model\"><components><component objectid=\"1\" "
                           "transform=\"1 0 0 0 1 0 0 0 1 0 0 2\"/><component objectid=\"1\" "
                           "transform=\"0 1 0 -1 0 0 0 0 1 0 0 0\"/></components></object>";
  for (const int count : {3, 300}) {
    std::string items;
    for (int i = 0; i < count; ++i) {
      items += "<item objectid=\"2\" transform=\"1 0 0 0 1 0 0 0 1 " + std::to_string(2 * i) +
               " 0 0\"/>";
    }
    // A build item in a comment is no build item.
    items += "<!-- <item objectid=\"1\"/> -->";
    LatticeProgress::Interrupter quiet;
    const TriangleMesh mesh =
        LatticeThreeMf::ReadSolidBytes(PackageOf(BoxModel(pair, items)), "placed.3mf", quiet);
    ASSERT_EQ(mesh.Triangles().size(), 24u * static_cast<std::size_t>(count)) << count;
    EXPECT_NEAR(mesh.EnclosedVolume(), 2.0 * count, 1e-9) << count;
    for (int i = 0; i < count; i += count - 1) {
      // The moved box of item i: x in [2i, 2i + 1], z in [2, 3]; the turned one (x' = -y,
      // y' = x): x in [2i - 1, 2i], y in [0, 1], z in [0, 1].
      const std::size_t moved = 16 * static_cast<std::size_t>(i);
      const std::size_t turned = moved + 8;
      for (int corner = 0; corner < 8; ++corner) {
        const Point& a = mesh.Vertices()[moved + static_cast<std::size_t>(corner)];
        const Point& b = mesh.Vertices()[turned + static_cast<std::size_t>(corner)];
        EXPECT_EQ(a[0], 2.0 * i + (corner & 1)) << count << " item " << i;
        EXPECT_EQ(a[2], 2.0 + (corner >> 2 & 1)) << count << " item " << i;
        EXPECT_EQ(b[0], 2.0 * i - (corner >> 1 & 1)) << count << " item " << i;
        EXPECT_EQ(b[1], static_cast<double>(corner & 1)) << count << " item " << i;
      }
    }
  }
}

// References to objects the package does not hold are refused, whether lib3mf sees them or not.
TEST(ThreeMfReading, AnUnknownObjectIsRefusedFewOrMany) {
  for (const int count : {1, 300}) {
    std::string items;
    for (int i = 0; i < count; ++i) {
      items += "<item objectid=\"1\"/>";
    }
    items += "<item objectid=\"7\"/>";
    LatticeProgress::Interrupter quiet;
    try {
      LatticeThreeMf::ReadSolidBytes(PackageOf(BoxModel("", items)), "unknown.3mf", quiet);
      ADD_FAILURE() << count << ": read";
    } catch (const LatticeThreeMf::ThreeMfError& error) {
      const std::string message = error.what();
      EXPECT_EQ(message.rfind("unknown.3mf: ", 0), 0u) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
}

} // namespace
