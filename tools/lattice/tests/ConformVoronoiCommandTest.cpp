// `lattice conform` and `lattice voronoi` end to end: the files they write, as `info` reads
// them back, repeatable output for a seed, and one line for each bad input.
#include "ScratchFolder.h"
#include "ToolRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// Two unit cubes side by side along x, Gmsh 2, with a boundary quadrangle and a point.
const char* const TwoCubes = "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$Nodes\n12\n"
                             "1 0 0 0\n2 1 0 0\n3 2 0 0\n4 0 1 0\n5 1 1 0\n6 2 1 0\n"
                             "7 0 0 1\n8 1 0 1\n9 2 0 1\n10 0 1 1\n11 1 1 1\n12 2 1 1\n"
                             "$EndNodes\n$Elements\n4\n1 15 2 0 1 1\n2 3 2 0 1 1 2 5 4\n"
                             "3 5 2 0 1 1 2 5 4 7 8 11 10\n4 5 2 0 1 2 3 6 5 8 9 12 11\n"
                             "$EndElements\n";

// Reads a written lattice back through the tool itself, so the tests compare what info reports,
// not the file's bytes. The status is checked with EXPECT because gtest's ASSERT macros only work
// in functions returning void. After a failed run the parse still happens, and output that is not
// JSON throws, which fails the calling test.
json Info(const ScratchFolder& folder, const std::string& file) {
  const ToolRun run = ToolRun::Of({"info", "--json", file}, folder.Path());
  EXPECT_EQ(run.Status, 0) << run.Err;
  return json::parse(run.Out);
}

} // namespace

TEST(ConformCommandTest, MeshFilesAndBuiltShapesGiveJoinedLattices) {
  ScratchFolder folder;
  folder.Write("cubes.msh", TwoCubes);
  const ToolRun run =
      ToolRun::Of({"conform", "cubes.msh", "--cell", "cubic", "--radius", "0.1", "-o", "cubes.zms"},
                  folder.Path());
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Out.find("left out the mesh's other elements: point: 1, quadrangle: 1"),
            std::string::npos)
      << run.Out;
  const json cubes = Info(folder, "cubes.zms");
  // Each cube has 8 corners and 12 edges. The shared face has 4 of each, so merging gives 8 + 8 -
  // 4 = 12 nodes and 12 + 12 - 4 = 20 beams. A face left unmerged would show as 16 and 24.
  EXPECT_EQ(cubes["nodes"], 12);
  EXPECT_EQ(cubes["beams"], 20);
  EXPECT_EQ(cubes["connected_parts"]["count"], 1);
  // EXPECT_DOUBLE_EQ allows 4 units in the last place, so a radius narrowed to float on the way
  // (0.10000000149) would fail here.
  EXPECT_DOUBLE_EQ(cubes["min_radius"].get<double>(), 0.1);

  // 2 x 16 x 2 bcc cells: corners (the seam once) and centres.
  ASSERT_EQ(ToolRun::Of({"conform", "--cylinder", "1,2,1", "--cells", "2,16,2", "-o", "cyl.zms"},
                        folder.Path())
                .Status,
            0);
  const json cylinder = Info(folder, "cyl.zms");
  // Two cells across the wall and two in height need 3 corners each way, but 16 around need only
  // 16, since the last cell closes on the first: 144 corners and 64 centres, 208 nodes. Each of
  // the 64 cells adds its own 8 half diagonals, 512 beams, none shared with a neighbour.
  EXPECT_EQ(cylinder["nodes"], 3 * 16 * 3 + 2 * 16 * 2);
  EXPECT_EQ(cylinder["beams"], 8 * 2 * 16 * 2);
  EXPECT_EQ(cylinder["connected_parts"]["count"], 1);
}

TEST(ConformCommandTest, GridsFromFilesGiveTheSlabOfTheSameSurfaces) {
  // The height fields z = 0.25 x and z = 1 + 0.5 y written out as 3 x 4 point grids (u = x
  // fastest) describe the same slab as --slab over the same rectangle and counts.
  ScratchFolder folder;
  // The two files differ in form on purpose: lower has a comment line and spaces, upper has commas
  // and blank lines, and both must parse. Multiples of 0.25 and 0.5 are exact in the six decimals
  // std::to_string prints, so the text loses nothing against the expressions given to --slab.
  std::string lower = "# lower surface\n", upper;
  for (int j = 0; j <= 3; ++j) {
    for (int i = 0; i <= 2; ++i) {
      lower += std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(0.25 * i) + "\n";
      upper +=
          std::to_string(i) + "," + std::to_string(j) + "," + std::to_string(1 + 0.5 * j) + "\n\n";
    }
  }
  folder.Write("lower.txt", lower);
  folder.Write("upper.txt", upper);
  const ToolRun grids = ToolRun::Of({"conform", "--grids", "lower.txt", "upper.txt", "--cells",
                                     "2,3,2", "-r", "0.05", "-o", "grids.zms"},
                                    folder.Path());
  ASSERT_EQ(grids.Status, 0) << grids.Err;
  EXPECT_NE(grids.Out.find("12 hexahedra of the space between lower.txt and upper.txt"),
            std::string::npos)
      << grids.Out;
  ASSERT_EQ(ToolRun::Of({"conform", "--slab", "0.25 * x", "1 + 0.5 * y", "--rect", "0,2,0,3",
                         "--cells", "2,3,2", "-r", "0.05", "-o", "slab.zms"},
                        folder.Path())
                .Status,
            0);
  // Comparing whole files works only because the grid heights are exact; a surface with rounded
  // decimals would need a tolerance here.
  EXPECT_EQ(folder.Read("grids.zms"), folder.Read("slab.zms"));
  const json info = Info(folder, "grids.zms");
  EXPECT_EQ(info["nodes"], 3 * 4 * 3 + 2 * 3 * 2);
  EXPECT_EQ(info["connected_parts"]["count"], 1);

  // Counts 2,3,2 ask for (2 + 1) * (3 + 1) = 12 points in each file; the third count divides the
  // space between the surfaces and does not enter. The two points of short.txt are well formed, so
  // only their number is wrong.
  folder.Write("bad.txt", "0 0 0\n1 0 zero\n");
  folder.Write("short.txt", "0 0 0\n1 0 0\n");
  // Refused by its size before it is read: 256 bytes a point and 64 KiB over.
  folder.Write("huge.txt", "#" + std::string(12 * 256 + 64 * 1024, ' ') + "\n");
  const struct {
    std::vector<std::string> Arguments;
    int Status;
    const char* Expected;
  } cases[] = {
      {{"conform", "--grids", "bad.txt", "upper.txt", "--cells", "2,3,2", "-o", "x.zms"},
       1,
       "lattice: bad.txt: line 2: expected three finite numbers x y z"},
      {{"conform", "--grids", "lower.txt", "short.txt", "--cells", "2,3,2", "-o", "x.zms"},
       1,
       "lattice: short.txt: holds 2 points, the grid 12"},
      {{"conform", "--grids", "lower.txt", "huge.txt", "--cells", "2,3,2", "-o", "x.zms"},
       1,
       "lattice: huge.txt: too large for a grid of 12 points"},
      {{"conform", "--grids", "lower.txt", "upper.txt", "--cells", "2,2,2", "-o", "x.zms"},
       1,
       "lattice: lower.txt: holds more than the 9 points of the grid (line 11)"},
      {{"conform", "--grids", "upper.txt", "lower.txt", "--cells", "2,3,2", "-o", "x.zms"},
       1,
       "lattice: element 1 is inverted: its corners are in left-handed order"},
      {{"conform", "--grids", "lower.txt", "upper.txt", "--cells", "2,3", "-o", "x.zms"},
       2,
       "lattice: --cylinder, --slab and --grids take three --cells counts"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Expected);
    const ToolRun run = ToolRun::Of(c.Arguments, folder.Path());
    EXPECT_EQ(run.Status, c.Status);
    // ASSERT guards the index on the next line, and ends the whole test, so later cases do not run
    // after it fails.
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.Err;
    // rfind from position 0 can match only at the start, so Expected is a prefix and the message
    // may go on after it.
    EXPECT_EQ(run.ErrLines()[0].rfind(c.Expected, 0), 0u) << run.Err;
    EXPECT_EQ(folder.Entries().count("x.zms"), 0u);
  }
}

TEST(VoronoiCommandTest, SameSeedSameFileAndTheDensityAsked) {
  ScratchFolder folder;
  const std::vector<std::string> common = {"voronoi", "--box",     "0", "0",         "0",  "4", "4",
                                           "4",       "--spacing", "1", "--density", "0.1"};
  for (const char* name : {"a.zms", "b.zms"}) {
    std::vector<std::string> arguments = common;
    arguments.insert(arguments.end(), {"--seed", "5", "-o", name});
    ASSERT_EQ(ToolRun::Of(arguments, folder.Path()).Status, 0);
  }
  std::vector<std::string> other = common;
  other.insert(other.end(), {"--seed", "6", "-o", "c.zms"});
  ASSERT_EQ(ToolRun::Of(other, folder.Path()).Status, 0);
  EXPECT_EQ(folder.Read("a.zms"), folder.Read("b.zms"));
  // Without this, a command that ignored --seed would pass the comparison above.
  EXPECT_NE(folder.Read("a.zms"), folder.Read("c.zms"));
  const json info = Info(folder, "a.zms");
  EXPECT_EQ(info["connected_parts"]["count"], 1);
  // Valence is keyed by the number of beams at a node, as a string. No key "1" means no strut ends
  // loose.
  EXPECT_EQ(info["measures"]["valence"].count("1"), 0u);
  // The density asked is the one info measures: the solid (overlaps counted once) over the
  // nodes' box, which is the box itself here; the struts summed count more.
  EXPECT_NEAR(info["measures"]["relative_density"].get<double>(), 0.1, 0.003);
  // 64 is the box's volume, 4 * 4 * 4.
  EXPECT_GT(info["measures"]["strut_volume"].get<double>() / 64.0, 0.1);
}

TEST(VoronoiCommandTest, SpacingFollowsTheDepthBelowTheSurface) {
  // A 4 x 4 x 4 box as an ASCII STL: 12 outward triangles.
  const double c[8][3] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {4, 4, 0},
                          {0, 0, 4}, {4, 0, 4}, {0, 4, 4}, {4, 4, 4}};
  // Bit 0 of a corner's index picks x, bit 1 y and bit 2 z, so corner 5 is (4, 0, 4).
  const int t[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                        {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
  std::string stl = "solid box\n";
  for (const auto& triangle : t) {
    // The normal is left at zero, so the order of the corners alone tells which side is outward.
    stl += "facet normal 0 0 0\nouter loop\n";
    for (const int corner : triangle) {
      stl += "vertex " + std::to_string(c[corner][0]) + " " + std::to_string(c[corner][1]) + " " +
             std::to_string(c[corner][2]) + "\n";
    }
    stl += "endloop\nendfacet\n";
  }
  ScratchFolder folder;
  folder.Write("box.stl", stl + "endsolid box\n");
  ASSERT_EQ(
      ToolRun::Of({"voronoi", "box.stl", "--spacing", "1", "-o", "even.zms"}, folder.Path()).Status,
      0);
  // Finer inside: 1 at the skin, 0.6 two units deep.
  const ToolRun graded = ToolRun::Of(
      {"voronoi", "box.stl", "--spacing-expr", "1 - 0.2 * d", "-o", "graded.zms"}, folder.Path());
  ASSERT_EQ(graded.Status, 0) << graded.Err;
  const json even = Info(folder, "even.zms");
  const json finer = Info(folder, "graded.zms");
  EXPECT_EQ(finer["connected_parts"]["count"], 1);
  // At the centre d is 2 and the spacing 0.6, which fits 1 / 0.6^3 = 4.6 cells where spacing 1
  // fits one. But 7/8 of the box lies less than one unit deep, so the average gain is only about
  // 1.45; 1.3 leaves room for scatter.
  EXPECT_GT(finer["nodes"].get<double>(), 1.3 * even["nodes"].get<double>());
}

TEST(ConformVoronoiCommandTest, BadInputGivesOneLine) {
  ScratchFolder folder;
  folder.Write("tets.msh", "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$Nodes\n4\n1 0 0 0\n2 1 0 0\n"
                           "3 0 1 0\n4 0 0 1\n$EndNodes\n$Elements\n1\n1 4 2 0 1 1 2 3 4\n"
                           "$EndElements\n");
  // Renumbers the last node from 12 to 13. The node count stays 12 and element 4 still names node
  // 12, so only the reference is broken. The 8 is the length of the text replaced.
  folder.Write("gap.msh", std::string(TwoCubes).replace(std::string(TwoCubes).find("12 2 1 1"), 8,
                                                        "13 2 1 1"));
  // Status 2 marks arguments refused as usage, status 1 input that fails once the command works on
  // it. The case with two mesh sources names gap.msh, which alone gives status 1, so its 2 shows
  // that the options are judged first. The spacing 1 - x is positive near x = 0 and falls to -3 at
  // x = 4; its expected text stops at the minus sign, leaving open which point is reported.
  const struct {
    const char* Name;
    std::vector<std::string> Arguments;
    int Status;
    const char* Expected;
  } cases[] = {
      {"tetrahedra only",
       {"conform", "tets.msh", "-o", "x.zms"},
       1,
       "lattice: tets.msh: the mesh holds 1 tetrahedra and no hexahedra"},
      {"inconsistent numbering",
       {"conform", "gap.msh", "-o", "x.zms"},
       1,
       "lattice: gap.msh: element 4 names node 12, which the mesh does not define"},
      {"two mesh sources",
       {"conform", "gap.msh", "--cylinder", "1,2,3", "-o", "x.zms"},
       2,
       "lattice: conform takes one of"},
      {"solid cylinder, 6 around",
       {"conform", "--cylinder", "0,2,3", "--cells", "1,6,1", "-o", "x.zms"},
       1,
       "lattice: a solid cylinder (inner radius 0) takes a multiple of 4 cells around, not 6"},
      {"negative radius",
       {"conform", "--cylinder", "-1,2,3", "--cells", "1,8,1", "-o", "x.zms"},
       2,
       "lattice: --cylinder"},
      {"spacing negative somewhere",
       {"voronoi", "--box", "0", "0", "0", "4", "4", "4", "--spacing-expr", "1 - x", "-o", "x.zms"},
       1,
       "lattice: the spacing must be a positive finite number everywhere, but it is -"},
      {"spacing zero",
       {"voronoi", "--box", "0", "0", "0", "4", "4", "4", "--spacing", "0", "-o", "x.zms"},
       2,
       "lattice: --spacing"},
      {"depth without a solid",
       {"voronoi", "--box", "0", "0", "0", "4", "4", "4", "--spacing-expr", "1 + d", "-o", "x.zms"},
       1,
       "lattice: the spacing expression uses d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const ToolRun run = ToolRun::Of(c.Arguments, folder.Path());
    EXPECT_EQ(run.Status, c.Status);
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.Err;
    EXPECT_EQ(run.ErrLines()[0].rfind(c.Expected, 0), 0u) << run.Err;
    // All cases share one folder, so an x.zms left by one would fail the later ones too; the first
    // failure is the one to read.
    EXPECT_EQ(folder.Entries().count("x.zms"), 0u);
  }
}
