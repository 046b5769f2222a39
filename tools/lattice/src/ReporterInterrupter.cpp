/*
 * Keeps the running stages as a stack: start pushes a reporter of 100 steps, wasInterrupted turns
 * a rise from 30 to 45 percent into 15 steps for the top one, and end pops it, finished only if it
 * reached 100.
 */
#include "ReporterInterrupter.h"

#include <utility>

ReporterInterrupter::ReporterInterrupter(std::string prefix) : Prefix(std::move(prefix)) {}

ReporterInterrupter::~ReporterInterrupter() = default;

void ReporterInterrupter::start(const char* name) {
  Lines.push_back({std::make_unique<ProgressReporter>(Prefix + ": " + name, 100), 0});
}

void ReporterInterrupter::end() {
  if (!Lines.empty()) {
    if (Lines.back().Shown >= 100) {
      Lines.back().Reporter->Finish();
    }
    Lines.pop_back();
  }
}

bool ReporterInterrupter::wasInterrupted(int percent) {
  if (!Lines.empty() && percent > Lines.back().Shown) {
    Lines.back().Reporter->Advance(static_cast<std::uint64_t>(percent - Lines.back().Shown));
    Lines.back().Shown = percent;
  }
  return false;
}
