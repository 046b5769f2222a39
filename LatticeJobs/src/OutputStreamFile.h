// A text or binary file written through a standard stream onto an OutputFile: it appears under
// its name whole or not at all.
#ifndef LATTICEJOBS_OUTPUTSTREAMFILE_H
#define LATTICEJOBS_OUTPUTSTREAMFILE_H

#include "Interrupter.h"

#include <functional>
#include <ostream>
#include <string>

namespace LatticeJobs {

// Opens a temporary file beside path, lets write fill it through a stream, checks the stream,
// honours a request to stop that came meanwhile and renames the file into place. Throws
// JobError ("cannot write PATH: reason"); whatever write throws leaves no file behind.
void WriteThroughStream(const std::string& path, LatticeProgress::Interrupter& progress,
                        const std::function<void(std::ostream&)>& write);

} // namespace LatticeJobs

#endif
