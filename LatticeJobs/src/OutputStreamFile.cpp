/*
 * Lets a caller's function fill a temporary file through a stream and commits it once the stream
 * is sound.
 */
#include "OutputStreamFile.h"

#include "JobError.h"
#include "OutputFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace LatticeJobs {

void WriteThroughStream(const std::string& path, LatticeProgress::Interrupter& progress,
                        const std::function<void(std::ostream&)>& write) {
  OutputFile output(path);
  {
    std::ofstream file(output.TemporaryPath(), std::ios::binary | std::ios::trunc);
    if (!file) {
      throw JobError("cannot write " + path + ": " + std::strerror(errno));
    }
    write(file);
    // Flushing sends buffered bytes out while the stream can still report failure; an error met in
    // the destructor would go unseen.
    file.flush();
    if (!file) {
      throw JobError("cannot write " + path + ": " + std::strerror(errno));
    }
  }
  progress.check();
  output.Commit();
}

} // namespace LatticeJobs
