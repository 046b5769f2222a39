// `lattice fill` end to end: a box solid from STL and from 3MF (placed by its build item) gives
// the joined block, as `info` reports it; damaged solids and fills too large for the machine
// are refused in one line.
#include "ScratchFolder.h"
#include "ToolChecks.h"
#include "ToolRun.h"

#include <Model/COM/NMR_DLLInterfaces.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// The box from low to high: 8 corners and 12 outward triangles.
std::vector<std::array<float, 3>> BoxCorners(const std::array<float, 3>& low,
                                             const std::array<float, 3>& high) {
  std::vector<std::array<float, 3>> corners;
  for (int corner = 0; corner < 8; ++corner) {
    // Bit 0 of the corner number picks x, bit 1 y and bit 2 z: corner 5 is (high, low, high).
    // BoxTriangles relies on this numbering, so the two must change together.
    corners.push_back({(corner & 1) ? high[0] : low[0], (corner & 2) ? high[1] : low[1],
                       (corner & 4) ? high[2] : low[2]});
  }
  return corners;
}
// Two triangles per face, in the order z low, z high, y low, y high, x low, x high. For example 0,
// 2, 3 turns so that its normal points to -z, out of the bottom.
const std::vector<std::array<std::uint32_t, 3>> BoxTriangles = {
    {0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
    {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};

// Writes the first so many of BoxTriangles, at most 12. Twelve close the box and fewer leave a
// hole. The normals are written as zero, so the order of the vertices alone tells which side is
// outside.
std::string AsciiStl(const std::vector<std::array<float, 3>>& corners, std::size_t triangles) {
  std::ostringstream text;
  text << "solid box\n";
  for (std::size_t t = 0; t < triangles; ++t) {
    text << "facet normal 0 0 0\nouter loop\n";
    for (const std::uint32_t corner : BoxTriangles[t]) {
      text << "vertex " << corners[corner][0] << ' ' << corners[corner][1] << ' '
           << corners[corner][2] << '\n';
    }
    text << "endloop\nendfacet\n";
  }
  text << "endsolid box\n";
  return text.str();
}

TEST(FillCommandTest, BoxFromStlAndFromPlacedThreeMfGivesTheJoinedBlock) {
  ScratchFolder folder;
  folder.Write("box.stl", AsciiStl(BoxCorners({0, 0, 0}, {3, 2, 2}), 12));
  RunOk(folder, {"fill", "box.stl", "-o", "stl.zms", "--cell", "cubic", "--radius", "0.1"});

  // The same box at the origin-centred place, moved by its build item to (0, 0, 0)-(3, 2, 2).
  NMR::PLib3MFModel* model = nullptr;
  // The lib3mf calls return 0 on success. Later calls use the pointers filled in here, so a
  // failure has to end the test at once.
  ASSERT_EQ(NMR::lib3mf_createmodel(&model), 0);
  NMR::PLib3MFModelMeshObject* mesh = nullptr;
  ASSERT_EQ(NMR::lib3mf_model_addmeshobject(model, &mesh), 0);
  std::vector<NMR::MODELMESHVERTEX> vertices;
  for (const auto& corner : BoxCorners({-1.5f, -1, -1}, {1.5f, 1, 1})) {
    vertices.push_back({{corner[0], corner[1], corner[2]}});
  }
  std::vector<NMR::MODELMESHTRIANGLE> triangles;
  for (const auto& triangle : BoxTriangles) {
    triangles.push_back({{triangle[0], triangle[1], triangle[2]}});
  }
  ASSERT_EQ(NMR::lib3mf_meshobject_setgeometry(mesh, vertices.data(), 8, triangles.data(), 12), 0);
  // Each row is one output axis with the shift in its last column: x runs from -1.5 + 1.5 = 0 to
  // 1.5 + 1.5 = 3, y and z from -1 + 1 = 0 to 2. If fill ignored the build item, the bounding box
  // checks below would fail.
  NMR::MODELTRANSFORM moved{{{1, 0, 0, 1.5f}, {0, 1, 0, 1}, {0, 0, 1, 1}}};
  NMR::PLib3MFModelBuildItem* item = nullptr;
  ASSERT_EQ(NMR::lib3mf_model_addbuilditem(model, mesh, &moved, &item), 0);
  NMR::PLib3MFModelWriter* writer = nullptr;
  ASSERT_EQ(NMR::lib3mf_model_querywriter(model, "3mf", &writer), 0);
  ASSERT_EQ(NMR::lib3mf_writer_writetofileutf8(writer, folder.File("box.3mf").c_str()), 0);
  NMR::lib3mf_release(writer);
  NMR::lib3mf_release(item);
  NMR::lib3mf_release(mesh);
  NMR::lib3mf_release(model);
  const ToolRun threeMf =
      RunOk(folder, {"fill", "box.3mf", "-o", "3mf.zms", "--cell", "cubic", "--radius", "0.1"});
  EXPECT_NE(threeMf.Out.find("1 connected part"), std::string::npos) << threeMf.Out;
  // The summary gives the one relative density, the solid over the part's volume (12).
  const std::string densityLabel = "relative density ";
  const std::size_t density = threeMf.Out.find(densityLabel);
  ASSERT_NE(density, std::string::npos) << threeMf.Out;
  EXPECT_NE(threeMf.Out.find("of the part's volume 12 "), std::string::npos) << threeMf.Out;
  // std::stod reads the number right after the label and stops at the first character that cannot
  // belong to it, so the rest of the summary does no harm.
  const double printed = std::stod(threeMf.Out.substr(density + densityLabel.size()));
  const json measured = json::parse(RunOk(folder, {"info", "3mf.zms", "--json"}).Out);
  // The density is worked out again from the written file: the solid volume info reports over 3 *
  // 2 * 2 = 12. The margin is relative, to allow for the rounding of the printed figure.
  EXPECT_NEAR(printed, measured["measures"]["solid_volume"].get<double>() / 12.0, 1e-5 * printed);

  for (const char* file : {"stl.zms", "3mf.zms"}) {
    const json info = json::parse(RunOk(folder, {"info", file, "--json"}).Out);
    // 3 x 2 x 2 cubic cells joined: 4 x 3 x 3 nodes, and 3 x 3 x 3 + 4 x 2 x 3 + 4 x 3 x 2 beams.
    EXPECT_EQ(info["nodes"], 36) << file;
    // The three terms are the beams along x, y and z, 75 in all. Beams doubled on faces shared by
    // two cells would raise the count.
    EXPECT_EQ(info["beams"], 27 + 24 + 24) << file;
    EXPECT_EQ(info["connected_parts"]["count"], 1) << file;
    EXPECT_EQ(info["bounding_box"]["min"], json::array({-0.1, -0.1, -0.1})) << file;
    // The box reaches one beam radius past the outermost nodes: 3 + 0.1 and 2 + 0.1.
    EXPECT_EQ(info["bounding_box"]["max"], json::array({3.1, 2.1, 2.1})) << file;
  }
}

TEST(FillCommandTest, RefusesWhatItCannotFillInOneLine) {
  ScratchFolder folder;
  // Leaving out the last triangle, 1, 7, 5, leaves its three edges with one triangle each, which
  // is the count of 3 the message must give.
  folder.Write("open.stl", AsciiStl(BoxCorners({0, 0, 0}, {3, 3, 3}), 11));
  folder.Write("box.stl", AsciiStl(BoxCorners({0, 0, 0}, {3, 3, 3}), 12));
  folder.Write("empty.stl", "");
  struct Case {
    std::vector<std::string> Arguments;
    const char* Says;
  };
  // The graded case gives no --grade-min or --grade-max, which generate insists on but fill does
  // not, so the unfinished expression itself is what gets refused. In the last case 3 / 0.00375 =
  // 800 cells fit along each axis.
  const Case cases[] = {
      {{"fill", "open.stl", "-o", "out.zms"}, "open.stl: the mesh is not closed: 3 edges are"},
      {{"fill", "empty.stl", "-o", "out.zms"}, "empty.stl: not an STL file"},
      {{"fill", "missing.stl", "-o", "out.zms"}, "cannot read missing.stl"},
      {{"fill", "box.stl", "-o", "out.zms", "--grade", "0.1 +"}, "radius expression"},
      // 800^3 bcc cells: about 4 billion beams, hundreds of gigabytes.
      {{"fill", "box.stl", "-o", "out.zms", "-s", "0.00375"}, "needs about"},
  };
  for (const Case& test : cases) {
    const ToolRun run = ToolRun::Of(test.Arguments, folder.Path());
    EXPECT_EQ(run.Status, 1) << test.Says;
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.Err;
    EXPECT_NE(run.Err.find(test.Says), std::string::npos) << run.Err;
  }
  // The cases all name the same output, so one look after the loop covers them together.
  EXPECT_EQ(folder.Entries().count("out.zms"), 0u);
}

} // namespace
