// How the library's long loops report how far they have got, inside the library: a callback of
// steps done out of steps in all, made from the host's interrupter.
#ifndef LATTICEDESIGN_DESIGNPROGRESS_H
#define LATTICEDESIGN_DESIGNPROGRESS_H

#include "Interrupter.h"

#include <cstdint>
#include <functional>

namespace LatticeDesign {

// Called now and then with the steps done so far and the steps in all (done <= total); an empty
// function is never called. It may throw to abandon the work, which then leaves nothing behind.
using ProgressCallback = std::function<void(std::uint64_t done, std::uint64_t total)>;

// The callback that checks progress with each report (LatticeProgress::Interrupted thrown out of
// the loop when the host asks to stop); progress must outlive it.
inline ProgressCallback StepsOf(LatticeProgress::Interrupter& progress) {
  return [&progress](std::uint64_t done, std::uint64_t total) { progress.checkSteps(done, total); };
}

} // namespace LatticeDesign

#endif
