// The signal state the output files and the interrupt flag share: the handler that removes
// pending temporary files, and the flag a caught SIGINT raises instead.
#ifndef LATTICEJOBS_SIGNALWATCH_H
#define LATTICEJOBS_SIGNALWATCH_H

#include <csignal>

namespace LatticeJobs::SignalWatch {

// Whether the host asked for SIGINT as a request to stop (InterruptSignal::Catch), and whether
// one came. Only ever set to 1, from the handler or Catch; read by the jobs' polls.
extern volatile std::sig_atomic_t StopArmed;
extern volatile std::sig_atomic_t StopRequested;

// Installs the handler for SIGINT, SIGTERM, SIGHUP and SIGQUIT (where the process has none of its
// own) once, and ignores SIGXFSZ.
void WatchForInterrupts();

} // namespace LatticeJobs::SignalWatch

#endif
