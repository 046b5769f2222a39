/*
 * Checks the progress classes through two small hosts derived from Interrupter. One records
 * percents and asks to stop from a chosen threshold, the other logs stage starts and ends as text
 * that can be compared whole.
 */
#include "Interrupter.h"
#include "Interrupted.h"
#include "ProgressStage.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Records every percent it is shown and asks to stop once it has seen `stopAt` or more.
class RecordingInterrupter : public LatticeProgress::Interrupter {
public:
  explicit RecordingInterrupter(int stopAt) : StopAt(stopAt) {}
  bool wasInterrupted(int percent) override {
    Seen.push_back(percent);
    return percent >= StopAt;
  }
  int StopAt;
  std::vector<int> Seen;
};

TEST(Interrupter, TheBaseNeverAsksToStop) {
  LatticeProgress::Interrupter quiet;
  quiet.start("work");
  EXPECT_FALSE(quiet.wasInterrupted(50));
  EXPECT_NO_THROW(quiet.check(100));
  EXPECT_NO_THROW(quiet.checkSteps(3, 4));
  quiet.end();
}

TEST(Interrupter, CheckThrowsOnlyWhenAskedToStop) {
  // The threshold is inclusive: 59 passes and 60 throws.
  RecordingInterrupter host(60);
  EXPECT_NO_THROW(host.check(59));
  try {
    host.check(60);
    FAIL() << "check(60) did not throw";
  } catch (const LatticeProgress::Interrupted& stopped) {
    EXPECT_STREQ(stopped.what(), "interrupted");
  }
}

TEST(Interrupter, StepsBecomePercents) {
  struct Case {
    unsigned long long Done, Total;
    int Percent;
  };
  const unsigned long long most = std::numeric_limits<unsigned long long>::max();
  // Each percent is rounded down, so 2 of 3 gives 66. The largest count is odd, so half of it,
  // itself rounded down, lies just under 50 percent and gives 49; one step short of the whole
  // gives 99, not 100.
  const Case cases[] = {{0, 0, 0},         {0, 10, 0},           {1, 3, 33},
                        {2, 3, 66},        {10, 10, 100},        {most / 2, most, 49},
                        {most, most, 100}, {most - 1, most, 99}, {12, 10, 100}};
  for (const Case& c : cases) {
    // No percent reaches 101, so this host records without ever stopping the call.
    RecordingInterrupter host(101);
    host.checkSteps(c.Done, c.Total);
    ASSERT_EQ(host.Seen.size(), 1u);
    EXPECT_EQ(host.Seen[0], c.Percent) << c.Done << " of " << c.Total;
  }
}

// Keeps the order in which stages start and end.
class StageLog : public LatticeProgress::Interrupter {
public:
  void start(const char* name) override { Log += std::string("+") + name; }
  void end() override { Log += "-"; }
  std::string Log;
};

TEST(ProgressStage, EndsItsStageHoweverTheWorkIsLeft) {
  StageLog log;
  {
    const LatticeProgress::ProgressStage outer(log, "fill");
    const LatticeProgress::ProgressStage inner(log, "weld");
  }
  try {
    const LatticeProgress::ProgressStage failing(log, "mesh");
    throw std::runtime_error("failed");
  } catch (const std::runtime_error&) {
  }
  // Both scoped stages end at the closing brace, hence the two dashes after weld. The last dash
  // comes from unwinding, which destroys the mesh stage before the handler is entered.
  EXPECT_EQ(log.Log, "+fill+weld--+mesh-");
}

} // namespace
