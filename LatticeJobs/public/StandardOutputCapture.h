// Keeps the core library's messages off standard output while library calls run, counting them.
#ifndef LATTICEJOBS_STANDARDOUTPUTCAPTURE_H
#define LATTICEJOBS_STANDARDOUTPUTCAPTURE_H

#include "LatticeJobsExport.h"

#include <cstddef>

namespace LatticeJobs {

// While one lives, std::cout writes into a buffer that keeps nothing: the model's building calls
// and the stream services write their refusal lines there, and the jobs report them (as counts
// and warnings) instead. Instances may live in several threads at once (a host may run jobs on
// several); they share the one buffer, and std::cout gets its own buffer back when the last of
// them ends. Text that other code writes to std::cout meanwhile is lost as well.
class LATTICEJOBS_API StandardOutputCapture {
public:
  // Starts discarding, if no other instance does already.
  StandardOutputCapture();
  // Gives std::cout its buffer back if this was the last instance.
  ~StandardOutputCapture();
  StandardOutputCapture(const StandardOutputCapture&) = delete;
  StandardOutputCapture& operator=(const StandardOutputCapture&) = delete;

  // The lines this thread has written to std::cout since this instance began.
  std::size_t LinesWritten() const;

private:
  std::size_t LinesAtStart;
};

} // namespace LatticeJobs

#endif
