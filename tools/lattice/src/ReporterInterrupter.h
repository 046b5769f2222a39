// The library's progress-and-cancel type shown on the tool's progress line: each stage a long
// operation starts gets a line of its own (shown only on a terminal), and nothing is cancelled.
#ifndef LATTICE_TOOL_REPORTERINTERRUPTER_H
#define LATTICE_TOOL_REPORTERINTERRUPTER_H

#include "ProgressReporter.h"

#include <Interrupter.h>

#include <memory>
#include <string>
#include <vector>

class ReporterInterrupter : public LatticeProgress::Interrupter {
public:
  // Stages are labelled "<prefix>: <stage>".
  explicit ReporterInterrupter(std::string prefix);
  ~ReporterInterrupter() override;
  ReporterInterrupter(const ReporterInterrupter&) = delete;
  ReporterInterrupter& operator=(const ReporterInterrupter&) = delete;

  void start(const char* name) override;
  void end() override;
  bool wasInterrupted(int percent) override;

private:
  struct Line {
    std::unique_ptr<ProgressReporter> Reporter;
    int Shown = 0;
  };
  std::string Prefix;
  std::vector<Line> Lines;
};

#endif
