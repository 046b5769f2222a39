/*
 * Redraws one line on standard error in place, with a percentage when the total is known and dots
 * when it is zero. Advance only compares the count with NextCheck, so the clock is read just when
 * that mark is reached, and Check then decides whether Show draws. Finish or the destructor ends
 * the line, and both stay silent if nothing was drawn.
 */
#include "ProgressReporter.h"

#include <cstdio>

#include <unistd.h>

namespace {

// Steps between two looks at the clock.
constexpr std::uint64_t CheckInterval = 1u << 14;
constexpr std::chrono::milliseconds QuietStart(500);
constexpr std::chrono::milliseconds RedrawInterval(100);

} // namespace

ProgressReporter::ProgressReporter(std::string label, std::uint64_t total, bool announce)
    : Label(std::move(label)), Total(total), NextCheck(CheckInterval), Enabled(StderrIsTerminal()),
      Start(std::chrono::steady_clock::now()), LastShown(Start) {
  if (!Enabled) {
    // Puts the mark beyond a realistic count, so Advance costs an addition and a comparison.
    NextCheck = UINT64_MAX;
  } else if (announce) {
    Show();
  }
}

ProgressReporter::~ProgressReporter() {
  // Work abandoned by an exception: end the line without claiming it was done.
  if (Shown && !Finished) {
    std::fputc('\n', stderr);
  }
}

bool ProgressReporter::StderrIsTerminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

void ProgressReporter::Check() {
  // Counted from Done, not from the old mark, so one large Advance causes a single look.
  NextCheck = Done + CheckInterval;
  const auto now = std::chrono::steady_clock::now();
  if (now - Start >= QuietStart && (!Shown || now - LastShown >= RedrawInterval)) {
    LastShown = now;
    Show();
  }
}

void ProgressReporter::Show() {
  if (Total > 0) {
    const double percent = 100.0 * static_cast<double>(Done) / static_cast<double>(Total);
    std::fprintf(stderr, "\r%s: %3.0f%%", Label.c_str(), percent > 100.0 ? 100.0 : percent);
  } else {
    std::fprintf(stderr, "\r%s ...", Label.c_str());
  }
  std::fflush(stderr);
  Shown = true;
}

void ProgressReporter::Finish() {
  if (Finished) {
    return;
  }
  Finished = true;
  if (Shown) {
    std::fprintf(stderr, "\r%s: done    \n", Label.c_str());
    std::fflush(stderr);
  }
}
