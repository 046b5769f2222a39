// Steps of one loop counted on an interrupter: every few thousand steps it checks, with the
// share done, so that a long write shows its progress and stops when asked (throwing
// LatticeProgress::Interrupted) at little cost per step.
#ifndef LATTICEJOBS_STEPCOUNTER_H
#define LATTICEJOBS_STEPCOUNTER_H

#include "Interrupter.h"

#include <cstdint>

namespace LatticeJobs {

class StepCounter {
public:
  StepCounter(LatticeProgress::Interrupter& progress, std::uint64_t total)
      : Progress(progress), Total(total) {}

  // Counts one step; checks the interrupter at every Stride-th.
  void Advance() {
    if (++Done % Stride == 0) {
      Progress.checkSteps(Done, Total);
    }
  }

private:
  static constexpr std::uint64_t Stride = 4096;
  LatticeProgress::Interrupter& Progress;
  std::uint64_t Total;
  std::uint64_t Done = 0;
};

} // namespace LatticeJobs

#endif
