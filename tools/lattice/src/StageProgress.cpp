#include "StageProgress.h"

#include "InterruptSignal.h"

#include <exception>
#include <utility>

StageProgress::StageProgress(std::string label) : Label(std::move(label)) {}

StageProgress::~StageProgress() = default;

void StageProgress::start(const char* name) {
  Stage stage;
  stage.Line = std::make_unique<ProgressReporter>(Label + ": " + name, 100);
  stage.ExceptionsAtStart = std::uncaught_exceptions();
  Stages.push_back(std::move(stage));
}

void StageProgress::end() {
  if (Stages.empty()) {
    return;
  }
  // Compared with the count at the start, not with zero: a stage run by cleanup code during
  // unwinding sees 1 at both ends and still ended normally.
  if (std::uncaught_exceptions() <= Stages.back().ExceptionsAtStart) {
    Stages.back().Line->Finish();
  }
  Stages.pop_back();
}

bool StageProgress::wasInterrupted(int percent) {
  // The default percent of -1 is below Shown, which starts at 0, so such a call only polls for the
  // interruption.
  if (!Stages.empty() && percent > Stages.back().Shown) {
    Stages.back().Line->Advance(static_cast<std::uint64_t>(percent - Stages.back().Shown));
    Stages.back().Shown = percent;
  }
  return LatticeJobs::InterruptSignal::Requested();
}
