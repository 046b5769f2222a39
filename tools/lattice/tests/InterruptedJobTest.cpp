// Ctrl-C during a long job: the job stops at its next check, leaves no output file (neither the
// output nor a temporary), and the tool says so in one line and exits as SIGINT would end it.
#include "CubeStl.h"
#include "ScratchFolder.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

// Whether the process working in folder has a handler for SIGINT (its SigCgt mask in /proc).
bool CatchesInterrupts(const std::string& folder) {
  std::error_code error;
  for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
    std::error_code missing;
    if (std::filesystem::read_symlink(process.path() / "cwd", missing).string() != folder) {
      continue;
    }
    std::ifstream status(process.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("SigCgt:", 0) == 0) {
        const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
        return (mask >> (SIGINT - 1) & 1u) != 0;
      }
    }
  }
  return false;
}

struct InterruptCase {
  const char* Name;
  // Several seconds of work on two cores, so that the signal comes while it runs.
  std::vector<std::string> Arguments;
  // A command run first, uninterrupted, and the file it writes (empty: none).
  std::vector<std::string> Setup = {};
  std::string SetupOutput = "";
};

class InterruptedJobTest : public ::testing::TestWithParam<InterruptCase> {};

TEST_P(InterruptedJobTest, StopsLeavingNothingWithOneLineAndStatus130) {
  ScratchFolder folder;
  folder.Write("box.stl", CubeStl(10.0));
  std::set<std::string> before = {"box.stl"};
  if (!GetParam().Setup.empty()) {
    const ToolRun setup = ToolRun::Of(GetParam().Setup, folder.Path());
    ASSERT_EQ(setup.Status, 0) << setup.Err;
    before.insert(GetParam().SetupOutput);
  }
  ToolRun::Conditions interrupted;
  interrupted.Signal = SIGINT;
  // Sent once the tool (the process working in the folder) catches SIGINT, and a little later,
  // well before the work's end: a signal before the work begins is seen by its first check.
  const std::string where = std::filesystem::canonical(folder.Path()).string();
  auto caught = std::chrono::steady_clock::time_point::max();
  interrupted.SendWhen = [where, &caught] {
    if (caught == std::chrono::steady_clock::time_point::max() && CatchesInterrupts(where)) {
      caught = std::chrono::steady_clock::now();
    }
    return std::chrono::steady_clock::now() - caught > std::chrono::milliseconds(50);
  };
  const ToolRun run = ToolRun::Of(GetParam().Arguments, folder.Path(), interrupted);
  const auto ended = std::chrono::steady_clock::now();
  ASSERT_TRUE(run.Signalled) << "the job ended before it could be interrupted: " << run.Out;
  EXPECT_EQ(run.Status, 128 + SIGINT);
  EXPECT_EQ(run.ErrLines(), std::vector<std::string>{"lattice: interrupted"});
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(folder.Entries(), before);
  // The job stopped at a check, not at its end (the whole job takes several seconds).
  EXPECT_LT(ended - caught, std::chrono::seconds(2));
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, InterruptedJobTest,
    ::testing::Values(InterruptCase{"Generate", {"generate", "-n", "70", "-o", "big.zms"}},
                      InterruptCase{"Fill", {"fill", "box.stl", "-s", "0.2", "-o", "big.zms"}},
                      InterruptCase{"GradedFill",
                                    {"fill", "box.stl", "-s", "0.2", "--grade", "0.02 + 0.01 * d",
                                     "-o", "big.zms"}},
                      InterruptCase{"Mesh",
                                    {"mesh", "block.zms", "--voxel", "0.02", "-o", "big.stl"},
                                    {"generate", "-n", "6", "-r", "0.08", "-o", "block.zms"},
                                    "block.zms"},
                      InterruptCase{"InfoVolume",
                                    {"info", "block.zms", "--volume", "--voxel", "0.02"},
                                    {"generate", "-n", "6", "-r", "0.08", "-o", "block.zms"},
                                    "block.zms"}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
