// The lattice tool against outputs that would destroy an input, lattice outputs named as another
// format, solids written as other programs write them, and coordinates past what a double holds.
// Each refusal is one line and exit status 1 with every input as it was; each accepted case
// writes what its inputs say.
#include "ScratchFolder.h"
#include "ToolRun.h"

#include "LatticeNBModel.h"
#include "LatticeStreamServices.h"
#include "ZURMathStream.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Corner = std::array<double, 3>;

// The twelve outward triangles of the box from low to high.
std::vector<std::array<Corner, 3>> BoxTriangles(const Corner& low, const Corner& high) {
  std::vector<Corner> v;
  for (int i = 0; i < 8; ++i) {
    v.push_back(
        {(i & 1) ? high[0] : low[0], (i & 2) ? high[1] : low[1], (i & 4) ? high[2] : low[2]});
  }
  const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                            {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  std::vector<std::array<Corner, 3>> triangles;
  for (const auto& f : faces) {
    triangles.push_back({v[static_cast<std::size_t>(f[0])], v[static_cast<std::size_t>(f[1])],
                         v[static_cast<std::size_t>(f[2])]});
  }
  return triangles;
}

// An ASCII STL solid with the keywords solid and vertex spelled as given, and a plus sign before
// every number that is not negative when plus is set.
std::string AsciiSolid(const std::vector<std::array<Corner, 3>>& triangles, const char* solid,
                       const char* vertex, bool plus = false) {
  std::ostringstream text;
  text << solid << " part\n";
  for (const auto& t : triangles) {
    text << " facet normal 0 0 0\n  outer loop\n";
    for (const Corner& c : t) {
      text << "   " << vertex;
      for (const double value : c) {
        text << ' ' << (plus && value >= 0 ? "+" : "") << value << (plus ? ".0" : "");
      }
      text << '\n';
    }
    text << "  endloop\n endfacet\n";
  }
  text << "endsolid part\n";
  return text.str();
}

std::string BinaryStl(const std::vector<std::array<Corner, 3>>& triangles) {
  std::string bytes(80, '\0');
  const auto count = static_cast<std::uint32_t>(triangles.size());
  for (int k = 0; k < 4; ++k) {
    bytes.push_back(static_cast<char>((count >> (8 * k)) & 0xFF));
  }
  for (const auto& t : triangles) {
    bytes.append(12, '\0');
    for (const Corner& c : t) {
      for (const double value : c) {
        const auto f = static_cast<float>(value);
        char raw[4];
        std::memcpy(raw, &f, 4);
        bytes.append(raw, 4);
      }
    }
    bytes.append(2, '\0');
  }
  return bytes;
}

std::unique_ptr<LatticeNBModel> LoadLattice(const std::string& path) {
  ZURMathStream stream = ZURMathStream::LoadFromFile(path);
  LatticeNBModel* lattice = nullptr;
  EXPECT_EQ(LatticeStreamServices::UnStream(stream, lattice), S_OK) << path;
  return std::unique_ptr<LatticeNBModel>(lattice != nullptr ? lattice : new LatticeNBModel);
}

// The inputs every case's folder starts with.
void WriteInputs(const ScratchFolder& folder) {
  const auto cube = BoxTriangles({0, 0, 0}, {4, 4, 4});
  folder.Write("part.stl", BinaryStl(cube));
  folder.Write("cell.json", R"({"name": "bar", "nodes": [[0,0,0],[1,0,0]], "beams": [[0,1]]})");
  ASSERT_EQ(::symlink("part.stl", folder.File("alias.stl").c_str()), 0);
  ASSERT_EQ(::link(folder.File("part.stl").c_str(), folder.File("hard.zms").c_str()), 0);
  const ToolRun made = ToolRun::Of({"generate", "-n", "1", "-o", "l.zms"}, folder.Path());
  ASSERT_EQ(made.Status, 0) << made.Err;
  ASSERT_EQ(::symlink("l.zms", folder.File("l.svg").c_str()), 0);
}

struct RefusalCase {
  const char* Name;
  std::vector<std::string> Arguments;
  // A piece of the one line on standard error.
  const char* Says;
};

std::ostream& operator<<(std::ostream& out, const RefusalCase& c) {
  return out << c.Name;
}

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// Refused with one line, exit status 1, and the folder exactly as it was: every input's bytes
// and no new entry.
TEST_P(RefusalTest, OneLineAndEveryInputAsItWas) {
  const RefusalCase& c = GetParam();
  ScratchFolder folder;
  WriteInputs(folder);
  std::map<std::string, std::string> before;
  for (const std::string& entry : folder.Entries()) {
    before[entry] = folder.Read(entry);
  }
  const ToolRun run = ToolRun::Of(c.Arguments, folder.Path());
  EXPECT_EQ(run.Status, 1) << run.Out << run.Err;
  const std::vector<std::string> lines = run.ErrLines();
  ASSERT_EQ(lines.size(), 1u) << run.Err;
  EXPECT_EQ(lines[0].rfind("lattice: ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(c.Says), std::string::npos) << lines[0];
  std::map<std::string, std::string> after;
  for (const std::string& entry : folder.Entries()) {
    after[entry] = folder.Read(entry);
  }
  EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, RefusalTest,
    ::testing::Values(
        RefusalCase{"FillOverItsSolid", {"fill", "part.stl", "-o", "part.stl"}, "it is the input"},
        RefusalCase{"FillOverItsSolidThroughALink",
                    {"fill", "part.stl", "-o", "alias.stl"},
                    "it is the input part.stl under another name"},
        RefusalCase{"FillOverAHardLinkOfItsSolid",
                    {"fill", "part.stl", "-o", "hard.zms"},
                    "it is the input part.stl under another name"},
        RefusalCase{"FillOverItsCellFile",
                    {"fill", "part.stl", "--cell-file", "cell.json", "-o", "cell.json"},
                    "it is the input cell.json"},
        RefusalCase{"ExportOverItsInput",
                    {"export", "l.zms", "-o", "l.zms", "--format", "svg"},
                    "it is the input"},
        RefusalCase{"MeshOverItsInputThroughALink",
                    {"mesh", "l.zms", "-o", "l.svg"},
                    "it is the input l.zms under another name"},
        RefusalCase{
            "GenerateAsStl", {"generate", "-n", "1", "-o", "x.stl"}, "the name says an STL mesh"},
        RefusalCase{"WeldAs3mf", {"weld", "l.zms", "-t", "0.1", "-o", "x.3MF"}, "a 3MF package"},
        RefusalCase{"CleanAsVtk", {"clean", "l.zms", "-o", "x.vtk"}, "a VTK file"},
        RefusalCase{"FillAsSvg", {"fill", "part.stl", "-o", "x.svg"}, "an SVG picture"},
        // Cells so large that, turned, their nodes lie past the largest double (cells of 1e300
        // keep the one diagonal piece through the cube: the design library's fill tests).
        RefusalCase{"FillWithCellsOfAHugeSize",
                    {"fill", "part.stl", "--cell-size", "1.7e308", "--rotation", "0", "0", "45",
                     "-o", "far.zms"},
                    "cells of 1.7e+308 x 1.7e+308 x 1.7e+308 put nodes past the largest number a "
                    "coordinate holds (about 1.8e308): use smaller cells"},
        // An origin so far off that a cell number loses its units: said as a distance, not as
        // a span of 0 cells.
        RefusalCase{"FillWithTheOriginFarAway",
                    {"fill", "part.stl", "--origin", "1e300", "1e300", "1e300", "-o", "far.zms"},
                    "the solid lies about 1e+300 cells from the origin along the lattice's x axis, "
                    "farther than a fill can number: put the origin near the solid"},
        RefusalCase{"GenerateCoordinatesPastADouble",
                    {"generate", "-n", "2", "--cell-size", "1e308", "-o", "big.zms"},
                    "not finite"}),
    [](const auto& info) { return std::string(info.param.Name); });

struct FillCase {
  const char* Name;
  std::function<std::string()> Solid;
  std::vector<std::string> Options;
  // The box the nodes must lie in.
  Corner Low;
  Corner High;
  // Nodes and beams the fill must have: those of the same fill of the plain solid named.
  std::function<std::string()> Same;
};

std::ostream& operator<<(std::ostream& out, const FillCase& c) {
  return out << c.Name;
}

class FillInputTest : public ::testing::TestWithParam<FillCase> {};

// Solids as other writers write them fill as their plain equivalent does, with every node in
// the solid's box.
TEST_P(FillInputTest, FillsAsThePlainSolidDoes) {
  const FillCase& c = GetParam();
  ScratchFolder folder;
  folder.Write("in.stl", c.Solid());
  folder.Write("same.stl", c.Same());
  std::vector<std::string> fill{"fill", "in.stl", "-o", "in.zms"};
  fill.insert(fill.end(), c.Options.begin(), c.Options.end());
  const ToolRun run = ToolRun::Of(fill, folder.Path());
  ASSERT_EQ(run.Status, 0) << run.Err;
  std::vector<std::string> plain{"fill", "same.stl", "-o", "same.zms"};
  plain.insert(plain.end(), c.Options.begin(), c.Options.end());
  ASSERT_EQ(ToolRun::Of(plain, folder.Path()).Status, 0);
  const auto filled = LoadLattice(folder.File("in.zms"));
  const auto expected = LoadLattice(folder.File("same.zms"));
  EXPECT_EQ(filled->NumNodes(), expected->NumNodes());
  EXPECT_EQ(filled->NumBeams(), expected->NumBeams());
  EXPECT_GT(filled->NumBeams(), 0u);
  for (std::uint32_t v = 0; v < filled->NumNodes(); ++v) {
    const auto& node = (*filled)[v];
    const double p[3] = {node.X, node.Y, node.Z};
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_GE(p[axis], c.Low[static_cast<std::size_t>(axis)] - 1e-6) << "node " << v;
      EXPECT_LE(p[axis], c.High[static_cast<std::size_t>(axis)] + 1e-6) << "node " << v;
    }
  }
}

const auto CubeA = [] { return BoxTriangles({0, 0, 0}, {4, 4, 4}); };
const auto CubeB = [] { return BoxTriangles({2, 0, 0}, {6, 4, 4}); };
const auto Union = [] { return BinaryStl(BoxTriangles({0, 0, 0}, {6, 4, 4})); };
const auto Plain = [] { return BinaryStl(CubeA()); };

INSTANTIATE_TEST_SUITE_P(
    Solids, FillInputTest,
    ::testing::Values(
        FillCase{"AsciiWithPlusSigns",
                 [] { return AsciiSolid(CubeA(), "solid", "vertex", true); },
                 {},
                 {0, 0, 0},
                 {4, 4, 4},
                 Plain},
        FillCase{"AsciiInCapitals",
                 [] { return AsciiSolid(CubeA(), "SOLID", "VERTEX"); },
                 {},
                 {0, 0, 0},
                 {4, 4, 4},
                 Plain},
        // Two solids in one ASCII file, one shell each, overlapping: the union of both.
        FillCase{"TwoAsciiSolidsOverlapping",
                 [] {
                   return AsciiSolid(CubeA(), "solid", "vertex") +
                          AsciiSolid(CubeB(), "solid", "vertex");
                 },
                 {},
                 {0, 0, 0},
                 {6, 4, 4},
                 Union},
        FillCase{"TwoShellsOverlappingInOneBinaryFile",
                 [] {
                   auto both = CubeA();
                   const auto b = CubeB();
                   both.insert(both.end(), b.begin(), b.end());
                   return BinaryStl(both);
                 },
                 {},
                 {0, 0, 0},
                 {6, 4, 4},
                 Union}),
    [](const auto& info) { return std::string(info.param.Name); });

// A picture's caption prints what a person reads: 0.005, not the 0.005000000000000001 that
// 5 % of a 0.1 cell is in binary.
TEST(PictureCaption, PrintsTheShortestTextOfEachFigure) {
  ScratchFolder folder;
  ASSERT_EQ(ToolRun::Of({"generate", "-n", "3", "-s", "0.1", "-o", "c.zms"}, folder.Path()).Status,
            0);
  const ToolRun run = ToolRun::Of({"export", "c.zms", "-o", "c.svg"}, folder.Path());
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::string picture = folder.Read("c.svg");
  EXPECT_NE(picture.find("box (-0.005, -0.005, -0.005) to (0.305, 0.305, 0.305)"),
            std::string::npos);
  EXPECT_NE(picture.find("radius 0.005 to 0.005"), std::string::npos);
  EXPECT_EQ(picture.find("00000000"), std::string::npos);
}

// --largest-part says what it dropped, and warns when the part kept holds under half the beams:
// two cubes apart keep the large one; three equal ones keep a third.
TEST(LargestPart, SaysWhatWasDroppedAndWarnsUnderHalf) {
  struct Case {
    const char* Name;
    std::vector<Corner> Lows;
    std::vector<double> Edges;
    const char* Says;
    bool Warns;
  };
  const Case cases[] = {
      {"a large and a small cube", {{0, 0, 0}, {10, 0, 0}}, {4, 2}, "dropped 1 part of ", false},
      {"three equal cubes",
       {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}},
       {3, 3, 3},
       "dropped 2 parts of ",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchFolder folder;
    std::vector<std::array<Corner, 3>> triangles;
    for (std::size_t k = 0; k < c.Lows.size(); ++k) {
      const Corner& low = c.Lows[k];
      const auto box =
          BoxTriangles(low, {low[0] + c.Edges[k], low[1] + c.Edges[k], low[2] + c.Edges[k]});
      triangles.insert(triangles.end(), box.begin(), box.end());
    }
    folder.Write("parts.stl", BinaryStl(triangles));
    const ToolRun all = ToolRun::Of({"fill", "parts.stl", "-o", "all.zms"}, folder.Path());
    ASSERT_EQ(all.Status, 0) << all.Err;
    const ToolRun run =
        ToolRun::Of({"fill", "parts.stl", "-o", "one.zms", "--largest-part"}, folder.Path());
    ASSERT_EQ(run.Status, 0) << run.Err;
    const auto whole = LoadLattice(folder.File("all.zms"));
    const auto kept = LoadLattice(folder.File("one.zms"));
    const std::string nodes = std::to_string(whole->NumNodes() - kept->NumNodes());
    const std::string beams = std::to_string(whole->NumBeams() - kept->NumBeams());
    EXPECT_NE(run.Out.find(std::string(c.Says) + nodes + " nodes and " + beams + " beams ("),
              std::string::npos)
        << run.Out;
    EXPECT_EQ(run.Err.find("warning: the largest part kept holds only") != std::string::npos,
              c.Warns)
        << run.Err;
  }
}

} // namespace
