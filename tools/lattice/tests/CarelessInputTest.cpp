// The tool under the inputs a careless user or an attacker gives the newer commands: limits
// written wrongly, grading options that do not go together, cell files that are not cells, and
// jobs too large for a memory limit. Each is one clear line, before anything large is read or
// built, and no file is left behind.
#include "CubeStl.h"
#include "ScratchFolder.h"
#include "ThreeMfPackage.h"
#include "ToolChecks.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// A binary STL header announcing count triangles, followed by count empty records: as large as
// a real solid of that many triangles, refused before its triangles are looked at.
std::string BinaryStlOf(std::uint32_t count) {
  std::string bytes(80, ' ');
  char counted[4];
  std::memcpy(counted, &count, sizeof(counted));
  bytes.append(counted, sizeof(counted));
  bytes.append(std::size_t{count} * 50, '\0');
  return bytes;
}

struct CarelessCase {
  const char* Name;
  std::vector<std::string> Arguments;
  // LATTICE_MEMORY_LIMIT for the run; empty for none.
  const char* Limit;
  int Status;
  // A piece of the one line on standard error.
  const char* Says;
};

std::ostream& operator<<(std::ostream& out, const CarelessCase& c) {
  return out << c.Name;
}

class CarelessInputTest : public ::testing::TestWithParam<CarelessCase> {};

TEST_P(CarelessInputTest, IsRefusedInOneLineLeavingNothing) {
  const CarelessCase& c = GetParam();
  ScratchFolder folder;
  folder.Write("box.stl", CubeStl(3.0));
  // 40000 triangles, 2 MB: about 8 MB once read as a solid.
  folder.Write("large.stl", BinaryStlOf(40000));
  std::filesystem::create_directory(folder.File("folder.json"));
  const std::set<std::string> before = folder.Entries();
  ToolRun::Conditions conditions;
  if (*c.Limit != '\0') {
    conditions.Environment = {std::string("LATTICE_MEMORY_LIMIT=") + c.Limit};
  }
  const auto start = std::chrono::steady_clock::now();
  const ToolRun run = ToolRun::Of(c.Arguments, folder.Path(), conditions);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(run.Status, c.Status) << run.Err;
  ASSERT_EQ(run.ErrLines().size(), 1u) << run.Err;
  EXPECT_NE(run.Err.find(c.Says), std::string::npos) << run.Err;
  // A message that names a number prints it as a person would write it.
  EXPECT_LT(run.Err.size(), 200u) << run.Err;
  EXPECT_EQ(folder.Entries(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, CarelessInputTest,
    ::testing::Values(
        // The memory limit is a size or one clear line, whatever the command.
        CarelessCase{"LimitOfLetters",
                     {"generate", "-n", "2"},
                     "abc",
                     FailureStatus,
                     "LATTICE_MEMORY_LIMIT=\"abc\" is not a memory size"},
        CarelessCase{"NegativeLimit",
                     {"generate", "-n", "2"},
                     "-1",
                     FailureStatus,
                     "LATTICE_MEMORY_LIMIT=\"-1\" is not a memory size"},
        CarelessCase{"LimitWithExponent",
                     {"fill", "box.stl", "-o", "out.zms"},
                     "1e99",
                     FailureStatus,
                     "LATTICE_MEMORY_LIMIT=\"1e99\" is not a memory size"},
        CarelessCase{"LimitWithUnknownUnit",
                     {"generate", "-n", "2"},
                     "5X",
                     FailureStatus,
                     "LATTICE_MEMORY_LIMIT=\"5X\" is not a memory size"},
        // ... and applies to the solid fill reads, and to the fill itself.
        CarelessCase{"SolidLargerThanTheLimit",
                     {"fill", "large.stl", "-o", "out.zms"},
                     "4M",
                     FailureStatus,
                     "reading large.stl needs about"},
        CarelessCase{"FillLargerThanTheLimit",
                     {"fill", "box.stl", "-o", "out.zms", "-s", "0.03"},
                     "1M",
                     FailureStatus,
                     "filling box.stl needs about"},
        CarelessCase{"BlockLargerThanTheLimit",
                     {"generate", "-n", "20"},
                     "1M",
                     FailureStatus,
                     "of memory, more than the 1.0 MB available"},
        // One grading rule for generate and fill, and the help to see is the command's own.
        CarelessCase{
            "GenerateGradeWithRadius",
            {"generate", "--grade", "0.1", "--grade-min", "0.01", "--grade-max", "1", "-r", "0.05"},
            "",
            UsageStatus,
            "--grade sets every radius: leave out --radius and --inner-radius (see "
            "lattice generate --help)"},
        CarelessCase{"GenerateEmptyGrade",
                     {"generate", "--grade", "", "--grade-min", "0.01", "--grade-max", "1"},
                     "",
                     UsageStatus,
                     "--grade needs an expression"},
        CarelessCase{
            "FillGradeWithInnerRadius",
            {"fill", "box.stl", "-o", "out.zms", "--grade", "0.1", "--inner-radius", "0.05"},
            "",
            UsageStatus,
            "(see lattice fill --help)"},
        CarelessCase{"FillBlankGrade",
                     {"fill", "box.stl", "-o", "out.zms", "--grade", "  "},
                     "",
                     UsageStatus,
                     "--grade needs an expression"},
        // Messages a person can read.
        CarelessCase{"NegativeMinLength",
                     {"fill", "box.stl", "-o", "out.zms", "--min-length", "-1"},
                     "",
                     UsageStatus,
                     "--min-length: must be a number of at least 0, not -1"},
        CarelessCase{"CellFileIsAFolder",
                     {"generate", "--cell-file", "folder.json"},
                     "",
                     FailureStatus,
                     "cannot read the cell file folder.json: it is a folder"},
        // A cell file is small: a device is not read until memory runs out.
        CarelessCase{"CellFileIsEndless",
                     {"generate", "--cell-file", "/dev/zero"},
                     "",
                     FailureStatus,
                     "the cell file /dev/zero is larger than 4 MB"},
        CarelessCase{"FillCellFileIsEndless",
                     {"fill", "box.stl", "-o", "out.zms", "--cell-file", "/dev/zero"},
                     "",
                     FailureStatus,
                     "the cell file /dev/zero is larger than 4 MB"}),
    [](const ::testing::TestParamInfo<CarelessCase>& info) {
      return std::string(info.param.Name);
    });

// What one command writes under a memory limit, the next reads under the same limit: the largest
// block of each built-in cell that generate accepts under 1 MB, joined and stamped, is read back
// by info.
TEST(MemoryLimitTest, WhatGenerateWritesUnderALimitInfoReadsUnderIt) {
  ScratchFolder folder;
  ToolRun::Conditions limited;
  limited.Environment = {"LATTICE_MEMORY_LIMIT=1M"};
  for (const char* cell : {"cubic", "bcc", "fcc", "octet", "diamond", "kelvin"}) {
    for (const bool stamp : {false, true}) {
      std::vector<std::string> arguments = {"generate", "-c", cell, "-o", "block.zms"};
      if (stamp) {
        arguments.push_back("--stamp");
      }
      int largest = 0;
      for (int cells = 1; cells <= 30; ++cells) {
        std::vector<std::string> sized = arguments;
        sized.insert(sized.end(), {"-n", std::to_string(cells)});
        if (ToolRun::Of(sized, folder.Path(), limited).Status != 0) {
          break;
        }
        largest = cells;
      }
      ASSERT_GT(largest, 1) << cell;
      ASSERT_LT(largest, 30) << cell << ": the limit was never reached";
      arguments.insert(arguments.end(), {"-n", std::to_string(largest)});
      ASSERT_EQ(ToolRun::Of(arguments, folder.Path(), limited).Status, 0);
      const ToolRun info = ToolRun::Of({"info", "block.zms"}, folder.Path(), limited);
      EXPECT_EQ(info.Status, 0) << cell << (stamp ? " stamped" : "") << " x " << largest << ": "
                                << info.Err;
    }
  }
}

} // namespace

namespace {

// Model XML in which object 1 is mesh (vertices, triangles and beams as given) and each of
// objects 2 to levels + 1 holds fanOut components of the object below it; one build item places
// the top object, so that mesh is placed fanOut^levels times from a package of a few hundred
// bytes.
std::string FannedOutModel(const std::string& mesh, int levels, int fanOut) {
  std::string objects;
  for (int level = 1; level <= levels; ++level) {
    objects += "<object id=\"" + std::to_string(level + 1) + "\" type=\"model\"><components>";
    for (int copy = 0; copy < fanOut; ++copy) {
      objects += "<component objectid=\"" + std::to_string(level) +
                 "\" transform=\"1 0 0 0 1 0 "
                 "0 0 1 " +
                 std::to_string(copy * 4) + " 0 0\"/>";
    }
    objects += "</components></object>";
  }
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<model xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\" "
         "unit=\"millimeter\" xml:lang=\"en-US\" "
         "xmlns:b=\"http://schemas.microsoft.com/3dmanufacturing/beamlattice/2017/02\" "
         "requiredextensions=\"b\"><resources><object id=\"1\" type=\"model\"><mesh>" +
         mesh + "</mesh></object>" + objects + "</resources><build><item objectid=\"" +
         std::to_string(levels + 1) + "\"/></build></model>";
}

// A closed box from 0 to 3 as 3MF mesh XML.
std::string BoxMesh() {
  std::string xml = "<vertices>";
  for (int corner = 0; corner < 8; ++corner) {
    xml += "<vertex x=\"" + std::to_string((corner & 1) * 3) + "\" y=\"" +
           std::to_string((corner >> 1 & 1) * 3) + "\" z=\"" +
           std::to_string((corner >> 2 & 1) * 3) + "\"/>";
  }
  xml += "</vertices><triangles>";
  const int triangles[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
  for (const auto& t : triangles) {
    xml += "<triangle v1=\"" + std::to_string(t[0]) + "\" v2=\"" + std::to_string(t[1]) +
           "\" v3=\"" + std::to_string(t[2]) + "\"/>";
  }
  return xml + "</triangles>";
}

} // namespace

// A package whose components fan out places one mesh millions of times: the census counts the
// placements, saturating, and import and fill alike refuse it in well under a second, before
// lib3mf expands anything.
TEST(FanOutTest, PlacementsAreCountedBeforeAnythingIsExpanded) {
  ScratchFolder folder;
  const std::string beams =
      "<vertices><vertex x=\"0\" y=\"0\" z=\"0\"/><vertex x=\"1\" y=\"0\" z=\"0\"/></vertices>"
      "<triangles></triangles><b:beamlattice radius=\"0.1\" minlength=\"0.0001\" cap=\"sphere\">"
      "<b:beams><b:beam v1=\"0\" v2=\"1\"/></b:beams></b:beamlattice>";
  // 4^12, 16.7 million placements; and 2^64 and more, which must saturate, not wrap to little.
  folder.Write("beams.3mf", ThreeMfPackage::Of(FannedOutModel(beams, 12, 4)));
  folder.Write("solid.3mf", ThreeMfPackage::Of(FannedOutModel(BoxMesh(), 12, 4)));
  folder.Write("wrapping.3mf", ThreeMfPackage::Of(FannedOutModel(beams, 65, 2)));
  ToolRun::Conditions limited;
  limited.Environment = {"LATTICE_MEMORY_LIMIT=100M"};
  const std::vector<std::vector<std::string>> runs = {
      {"import", "beams.3mf", "-o", "out.zms"},
      {"import", "wrapping.3mf", "-o", "out.zms"},
      {"fill", "solid.3mf", "-o", "out.zms"},
  };
  for (const auto& arguments : runs) {
    const auto start = std::chrono::steady_clock::now();
    const ToolRun run = ToolRun::Of(arguments, folder.Path(), limited);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << arguments[1];
    EXPECT_EQ(run.Status, FailureStatus) << arguments[1] << ": " << run.Err;
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.Err;
    EXPECT_NE(run.Err.find("as the build places them) needs about"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("more than the 104.9 MB available"), std::string::npos) << run.Err;
  }
  EXPECT_EQ(folder.Entries().count("out.zms"), 0u);
}

// A 3MF saved by the slicer names a thumbnail part it does not hold, which lib3mf refuses
// whole ("Could not create OPC Part"): fill and import read the model and warn about the rest.
TEST(SlicerPackageTest, AMissingThumbnailIsWarnedAboutAndTheModelRead) {
  const std::string slicer = LATTICE_TOOL_PRUSA_SLICER;
  ASSERT_TRUE(!slicer.empty() && slicer.find("NOTFOUND") == std::string::npos)
      << "prusa-slicer is needed (bash scripts/install-deps.sh tools)";
  ScratchFolder folder;
  folder.Write("box.stl", CubeStl(3.0));
  const std::string command = "cd '" + folder.Path() + "' && '" + slicer +
                              "' --export-3mf --output box.3mf box.stl >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string warning =
      "lattice: warning: box.3mf: the package names the part /Metadata/thumbnail.png, which it "
      "does not hold; the model is read without it";

  const ToolRun fill = ToolRun::Of({"fill", "box.3mf", "-o", "box.zms"}, folder.Path());
  EXPECT_EQ(fill.Status, 0) << fill.Err;
  EXPECT_EQ(fill.ErrLines(), std::vector<std::string>{warning});
  EXPECT_NE(fill.Out.find("box.3mf (12 triangles) filled with bcc cells"), std::string::npos)
      << fill.Out;
  // The same block as the STL gives.
  const ToolRun fromStl = ToolRun::Of({"fill", "box.stl", "-o", "stl.zms"}, folder.Path());
  ASSERT_EQ(fromStl.Status, 0) << fromStl.Err;
  EXPECT_EQ(folder.Read("box.zms"), folder.Read("stl.zms"));

  // import reads the same package as far as its model: a mesh without beams.
  const ToolRun import = ToolRun::Of({"import", "box.3mf", "-o", "i.zms"}, folder.Path());
  EXPECT_EQ(import.Status, FailureStatus);
  ASSERT_EQ(import.ErrLines().size(), 2u) << import.Err;
  EXPECT_EQ(import.ErrLines()[0], warning);
  EXPECT_NE(import.ErrLines()[1].find("no mesh object has beams"), std::string::npos) << import.Err;
}
