// Ctrl-C as a request to stop: the tool's way of mapping SIGINT onto the jobs' interrupter.
#ifndef LATTICEJOBS_INTERRUPTSIGNAL_H
#define LATTICEJOBS_INTERRUPTSIGNAL_H

#include "LatticeJobsExport.h"

namespace LatticeJobs::InterruptSignal {

// From now on the first SIGINT only raises a flag (signal-safe) that Requested reads, so that a
// job polling it stops at its next check and unwinds, leaving no output behind; a second SIGINT
// ends the process at once, removing pending output files as the other signals do. Call it
// before the job starts, in a program with no SIGINT handler of its own.
LATTICEJOBS_API void Catch();

// Whether a caught SIGINT has come.
LATTICEJOBS_API bool Requested();

} // namespace LatticeJobs::InterruptSignal

#endif
