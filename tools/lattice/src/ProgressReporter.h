// Shows how far a long piece of work has got, on standard error, and only when standard error is
// a terminal: output redirected to a file or a pipe never gets progress lines.
#ifndef LATTICE_TOOL_PROGRESSREPORTER_H
#define LATTICE_TOOL_PROGRESSREPORTER_H

#include <chrono>
#include <cstdint>
#include <string>

class ProgressReporter {
public:
  // Work of `total` steps named by label. A percentage appears once the work has run for half a
  // second, so that short work stays silent. With announce, the label is shown at once: for
  // large work done in one call that cannot count its steps.
  ProgressReporter(std::string label, std::uint64_t total, bool announce = false);
  // Ends a shown line; without Finish it does not say "done".
  ~ProgressReporter();

  ProgressReporter(const ProgressReporter&) = delete;
  ProgressReporter& operator=(const ProgressReporter&) = delete;

  // Counts steps done; cheap enough to call once per node or beam.
  void Advance(std::uint64_t steps = 1) {
    Done += steps;
    if (Done >= NextCheck) {
      Check();
    }
  }

  // Ends a shown line with "done". Call it when the work succeeded.
  void Finish();

  // Whether standard error is a terminal.
  static bool StderrIsTerminal();

private:
  void Check();
  void Show();

  std::string Label;
  std::uint64_t Total;
  std::uint64_t Done = 0;
  std::uint64_t NextCheck;
  bool Enabled;
  bool Shown = false;
  bool Finished = false;
  std::chrono::steady_clock::time_point Start;
  std::chrono::steady_clock::time_point LastShown;
};

#endif
