// StageProgress: a library operation's stages (start, wasInterrupted, end) shown as the tool's
// progress lines on standard error, one line per stage, only when standard error is a terminal.
// A stage that ends normally says "done"; one left by an exception (a failure, an interruption)
// does not. It asks the work to stop once a SIGINT caught by LatticeJobs::InterruptSignal came.
#ifndef LATTICE_TOOL_STAGEPROGRESS_H
#define LATTICE_TOOL_STAGEPROGRESS_H

#include "Interrupter.h"
#include "ProgressReporter.h"

#include <memory>
#include <string>
#include <vector>

class StageProgress : public LatticeProgress::Interrupter {
public:
  // Stages are named "<label>: <stage name>".
  explicit StageProgress(std::string label);
  ~StageProgress() override;
  StageProgress(const StageProgress&) = delete;
  StageProgress& operator=(const StageProgress&) = delete;

  void start(const char* name) override;
  void end() override;
  // Advances the current stage's line to percent; asks to stop after a caught Ctrl-C.
  bool wasInterrupted(int percent = -1) override;

private:
  struct Stage {
    std::unique_ptr<ProgressReporter> Line;
    int Shown = 0;
    // Exceptions in flight when the stage began: more at its end means it was left by one.
    int ExceptionsAtStart = 0;
  };
  std::string Label;
  std::vector<Stage> Stages;
};

#endif
