/*
 * Runs the tool and reports a nonzero status or any error output as a test failure, yet still
 * returns the run.
 */
#include "ToolChecks.h"

#include <gtest/gtest.h>

ToolRun RunOk(const ScratchFolder& folder, const std::vector<std::string>& arguments) {
  ToolRun run = ToolRun::Of(arguments, folder.Path());
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  return run;
}

nlohmann::json InfoOf(const ScratchFolder& folder, const std::string& file) {
  return nlohmann::json::parse(RunOk(folder, {"info", file, "--json"}).Out);
}
