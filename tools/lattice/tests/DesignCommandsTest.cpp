// generate's joined blocks, weld, clean and info's measures, run as a user would; and the
// refusals of the new options and of jobs too large for the machine.
#include "ScratchFolder.h"
#include "ToolChecks.h"
#include "ToolRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// Three beams along each cell's x edge at y = z = 0: joined, each row of cells is one chain.
const char* RodCell = R"({"name": "rod", "nodes": [[0,0,0], [0.3333333333333333,0,0],
  [0.6666666666666666,0,0], [1,0,0]], "beams": [[0,1],[1,2],[2,3]]})";

} // namespace

TEST(DesignCommands, GenerateJoinsEveryCellAndInfoMeasuresIt) {
  ScratchFolder folder;
  // 2 x 2 x 2 cells: diamond has (n+1)^3 - 4 corners, 3 n^2 (n+1) face centres and 4 n^3 inner
  // nodes; kelvin 4 nodes per cell face and 12 beams per cell besides the faces' 4.
  RunOk(folder, {"generate", "--cell", "diamond", "-n", "2", "-o", "diamond.zms"});
  const json diamond = InfoOf(folder, "diamond.zms");
  // For n = 2 the formulas give 27 - 4 = 23 corners, 3 * 4 * 3 = 36 face centres and 4 * 8 = 32
  // inner nodes, 91 in all. A node left doubled where two cells meet would raise the count.
  EXPECT_EQ(diamond["nodes"], 27 - 4 + 36 + 32);
  // Each cell has 4 inner nodes with 4 bonds each, and each bond has one inner end, so
  // neighbouring cells share none: 16 per cell, 128 for the 8 cells.
  EXPECT_EQ(diamond["beams"], 16 * 8);
  EXPECT_EQ(diamond["connected_parts"]["count"], 1);
  // Every diamond bond is a quarter body diagonal.
  EXPECT_DOUBLE_EQ(diamond["measures"]["beam_length"]["min"].get<double>(), std::sqrt(3.0) / 4);
  EXPECT_DOUBLE_EQ(diamond["measures"]["beam_length"]["max"].get<double>(), std::sqrt(3.0) / 4);
  // Four bonds meet at the 32 quarter-diagonal nodes, at the 12 face centres inside the block
  // (two from each cell) and at the block's middle corner (one from each of 4 cells).
  EXPECT_EQ(diamond["measures"]["valence"]["4"], 32 + 12 + 1);

  RunOk(folder, {"generate", "--cell", "kelvin", "-n", "2", "-o", "kelvin.zms"});
  const json kelvin = InfoOf(folder, "kelvin.zms");
  // A 2 x 2 x 2 block has 3 * 2^2 * 3 = 36 distinct cell faces, those between neighbours counted
  // once. That gives 144 nodes, and 144 + 96 = 240 beams.
  EXPECT_EQ(kelvin["nodes"], 4 * 36);
  EXPECT_EQ(kelvin["beams"], 4 * 36 + 12 * 8);
  EXPECT_EQ(kelvin["connected_parts"]["count"], 1);

  // Graded radii: 0.02 + 0.01 z, at z from 0 to 2 within the clamp.
  RunOk(folder, {"generate", "-n", "2", "--grade", "0.02 + 0.01 * z", "--grade-min", "0.01",
                 "--grade-max", "0.035", "-o", "graded.zms"});
  const json graded = InfoOf(folder, "graded.zms");
  EXPECT_DOUBLE_EQ(graded["min_radius"].get<double>(), 0.02);
  // At z = 2 the expression gives 0.04, which --grade-max cuts to 0.035. At z = 0 it gives 0.02,
  // already above --grade-min, so the lower clamp has no effect here.
  EXPECT_DOUBLE_EQ(graded["max_radius"].get<double>(), 0.035);

  const std::string text = RunOk(folder, {"info", "kelvin.zms"}).Out;
  EXPECT_NE(text.find("overlaps at nodes not subtracted"), std::string::npos) << text;
  // The node box runs from 0 to 2 along each axis, hence 8. The beam radius does not enter into
  // it, unlike the bounding box, which is grown by the radius.
  EXPECT_NE(text.find("of the node box, volume 8"), std::string::npos) << text;
}

TEST(DesignCommands, WeldTurnsTheStampedBlockIntoTheJoinedOne) {
  ScratchFolder folder;
  RunOk(folder, {"generate", "--stamp", "--cell", "octet", "-n", "3", "-o", "stamped.zms"});
  RunOk(folder, {"generate", "--cell", "octet", "-n", "3", "-o", "joined.zms"});
  // The tolerance is far below the distance between distinct octet nodes, so the weld joins copies
  // of one node, equal up to rounding, and collapses no beam.
  const std::string said =
      RunOk(folder, {"weld", "stamped.zms", "-o", "welded.zms", "--tolerance", "1e-9"}).Out;
  EXPECT_NE(said.find("nodes merged"), std::string::npos) << said;
  const json welded = InfoOf(folder, "welded.zms");
  const json joined = InfoOf(folder, "joined.zms");
  // These keys describe the lattice itself. The file name that info also reports differs between
  // the two and is left out. The values are compared exactly, measures included.
  for (const char* key : {"nodes", "beams", "connected_parts", "bounding_box", "measures"}) {
    EXPECT_EQ(welded[key], joined[key]) << key;
  }
  // Without -o the input is replaced.
  RunOk(folder, {"weld", "stamped.zms", "-t", "1e-9"});
  // The first weld wrote to welded.zms, so stamped.zms still held the unjoined block until the run
  // above. This also covers -t as the short form of --tolerance.
  EXPECT_EQ(InfoOf(folder, "stamped.zms")["nodes"], joined["nodes"]);
}

TEST(DesignCommands, CleanRemovesDanglingBeamsOnceOrRepeatedlyAndSmallParts) {
  ScratchFolder folder;
  folder.Write("rod.json", RodCell);
  // Two chains of 7 nodes and 6 beams.
  RunOk(folder,
        {"generate", "--cell-file", "rod.json", "--cells", "2", "2", "1", "-o", "rods.zms"});
  struct Case {
    std::vector<std::string> Options;
    int Nodes, Beams;
  };
  // One --dangling pass takes the two end beams off each chain and the nodes they leave bare: 12 -
  // 4 = 8 beams, 14 - 4 = 10 nodes. With --repeat each chain shrinks from 6 beams to 4, 2 and 0.
  // The --min-part limit counts nodes and is inclusive: 7 keeps a chain of 7 nodes although it has
  // 6 beams, while 8 removes both chains. An empty result is still a file that info can read.
  const Case cases[] = {
      {{}, 14, 12},
      {{"--dangling"}, 10, 8},
      {{"--dangling", "--repeat"}, 0, 0},
      {{"--min-part", "7"}, 14, 12},
      {{"--min-part", "8"}, 0, 0},
  };
  for (const Case& c : cases) {
    // The output goes to another file, so rods.zms stays whole and each case starts from the same
    // two chains.
    std::vector<std::string> arguments = {"clean", "rods.zms", "-o", "clean.zms"};
    arguments.insert(arguments.end(), c.Options.begin(), c.Options.end());
    RunOk(folder, arguments);
    const json info = InfoOf(folder, "clean.zms");
    EXPECT_EQ(info["nodes"], c.Nodes) << testing::PrintToString(c.Options);
    EXPECT_EQ(info["beams"], c.Beams) << testing::PrintToString(c.Options);
  }
}

// Name becomes part of the test's name, so it must be unique and made of letters and digits.
// Message is a piece of the expected line, not the whole of it.
struct RefusalCase {
  const char* Name;
  std::vector<std::string> Arguments;
  int Status;
  const char* Message;
};

// GoogleTest prints a failing parameter through this operator instead of dumping its bytes. It is
// found through the type, so keep it in the same namespace as RefusalCase.
std::ostream& operator<<(std::ostream& out, const RefusalCase& refusal) {
  return out << refusal.Name;
}

class DesignRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(DesignRefusalTest, RefusesAtOnceWithOneLineAndWritesNothing) {
  const RefusalCase& refusal = GetParam();
  ScratchFolder folder;
  folder.Write("rod.json", RodCell);
  folder.Write("leaving.json", R"({"nodes": [[0,0,0],[1.5,0,0]], "beams": [[0,1]]})");
  // The weld and clean cases need a readable input. Without it they could be refused for a missing
  // file instead of for the option under test.
  ASSERT_EQ(ToolRun::Of({"generate", "-n", "1", "-o", "good.zms"}, folder.Path()).Status, 0);
  // Taken after the setup files exist and before the run, so that a difference afterwards comes
  // from the refused command.
  const std::set<std::string> before = folder.Entries();
  const auto start = std::chrono::steady_clock::now();
  const ToolRun run = ToolRun::Of(refusal.Arguments, folder.Path());
  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(run.Status, refusal.Status) << run.Err;
  ASSERT_EQ(run.ErrLines().size(), 1u) << run.Err;
  EXPECT_NE(run.Err.find(refusal.Message), std::string::npos) << run.Err;
  EXPECT_EQ(folder.Entries(), before);
  // Refused before anything large is built (generous for sanitizer builds).
  EXPECT_LT(seconds, 10.0);
}

// UsageStatus marks command lines whose options are wrong in themselves or in combination;
// FailureStatus marks jobs refused for what they ask or read. The text nan and inf can parse as
// numbers, so those cases check the range test and not the parsing. The variable d works in a
// fill, where there is a solid to measure from, but generate has none. 300 cells per axis already
// means 27 million cells.
INSTANTIATE_TEST_SUITE_P(
    BadJobs, DesignRefusalTest,
    ::testing::Values(
        RefusalCase{"Cells300", {"generate", "--cells", "300"}, FailureStatus, "of memory"},
        RefusalCase{"Cells600", {"generate", "--cells", "600"}, FailureStatus, "of memory"},
        RefusalCase{
            "Stamp300", {"generate", "--stamp", "--cells", "300"}, FailureStatus, "of memory"},
        RefusalCase{"CellLeavesCube",
                    {"generate", "--cell-file", "leaving.json"},
                    FailureStatus,
                    "beam 0 (nodes 0 and 1) leaves the unit cube"},
        RefusalCase{"CellAndCellFile",
                    {"generate", "--cell", "bcc", "--cell-file", "rod.json"},
                    UsageStatus,
                    "excludes"},
        RefusalCase{"BadGrade",
                    {"generate", "--grade", "0.1 * w", "--grade-min", "0.01", "--grade-max", "1"},
                    FailureStatus,
                    "is not valid"},
        RefusalCase{"GradeUsesDistance",
                    {"generate", "--grade", "0.1 * d", "--grade-min", "0.01", "--grade-max", "1"},
                    FailureStatus,
                    "there is no solid"},
        RefusalCase{"GradeWithoutRange", {"generate", "--grade", "0.1"}, UsageStatus, "requires"},
        RefusalCase{
            "GradeStamped",
            {"generate", "--stamp", "--grade", "0.1", "--grade-min", "0.01", "--grade-max", "1"},
            UsageStatus,
            "excludes"},
        RefusalCase{"InfiniteGradeMax",
                    {"generate", "--grade", "0.1", "--grade-min", "0.01", "--grade-max", "inf"},
                    UsageStatus,
                    "must be a positive number"},
        RefusalCase{"NaNTolerance", {"weld", "good.zms", "-t", "nan"}, UsageStatus, "at least 0"},
        RefusalCase{
            "InfiniteTolerance", {"weld", "good.zms", "-t", "inf"}, UsageStatus, "at least 0"},
        RefusalCase{
            "NegativeTolerance", {"weld", "good.zms", "-t", "-1"}, UsageStatus, "at least 0"},
        RefusalCase{"NoTolerance", {"weld", "good.zms"}, UsageStatus, "--tolerance is required"},
        RefusalCase{
            "WeldMissingFile", {"weld", "absent.zms", "-t", "0.1"}, FailureStatus, "absent.zms"},
        RefusalCase{"NaNZeroLength",
                    {"clean", "good.zms", "--zero-length", "nan"},
                    UsageStatus,
                    "at least 0"},
        RefusalCase{"RepeatAlone", {"clean", "good.zms", "--repeat"}, UsageStatus, "requires"}),
    [](const auto& info) { return std::string(info.param.Name); });
