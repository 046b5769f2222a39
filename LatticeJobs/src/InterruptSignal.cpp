/*
 * Arms the interrupt watch and reads its stop flag, both of a type that a signal handler may
 * write.
 */
#include "InterruptSignal.h"

#include "SignalWatch.h"

namespace LatticeJobs {

volatile std::sig_atomic_t SignalWatch::StopArmed = 0;
volatile std::sig_atomic_t SignalWatch::StopRequested = 0;

void InterruptSignal::Catch() {
  SignalWatch::StopArmed = 1;
  SignalWatch::WatchForInterrupts();
}

bool InterruptSignal::Requested() {
  return SignalWatch::StopRequested != 0;
}

} // namespace LatticeJobs
