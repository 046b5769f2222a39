// An output file that appears under its name whole or not at all. It is written as an unnamed
// file in the same folder (O_TMPFILE) where the file system has them, else under a hidden
// temporary name created exclusively, with the mode the finished file gets (an older file's
// mode, or else the ordinary mode of a new file); Commit flushes it to the device and renames it
// into place. A failure, an exception or an interrupt (SIGINT, SIGTERM, SIGHUP, SIGQUIT) before
// that leaves nothing behind and any older file of that name untouched; after SIGKILL, an
// unnamed file leaves nothing, and a named temporary is removed by the next output to that
// folder. A name that is a symbolic link is written through: the link stays and its target
// gets the contents. A file with other hard links is refused, since replacing it would split
// them. Once one exists, SIGXFSZ is ignored, so that passing the file-size limit is an ordinary
// write error. A host that has called InterruptSignal::Catch gets SIGINT as a request to stop
// instead (see there); a host with a SIGINT handler of its own (an interpreter) keeps it.
#ifndef LATTICEJOBS_OUTPUTFILE_H
#define LATTICEJOBS_OUTPUTFILE_H

#include "LatticeJobsExport.h"

#include <cstddef>
#include <string>

#include <sys/types.h>

namespace LatticeJobs {

class LATTICEJOBS_API OutputFile {
public:
  // Creates the empty temporary file beside the file finalPath names (through its links).
  // Throws JobError when the folder does not exist or cannot be written, or the file has
  // other hard links.
  explicit OutputFile(std::string finalPath);
  // Removes the temporary file unless Commit succeeded.
  ~OutputFile();

  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Where to write the contents: a path that opens the temporary file (for an unnamed one, its
  // descriptor under /proc/self/fd).
  const std::string& TemporaryPath() const { return Temporary; }
  // The name the contents get on Commit: the file at the end of the output name's links.
  const std::string& FinalPath() const { return Final; }

  // Appends size bytes to the temporary file. Throws JobError ("cannot write PATH: reason").
  void Append(const void* data, std::size_t size);

  // Flushes the temporary file to the device and renames it to the final name, replacing an
  // older file. Throws JobError on failure, and the temporary file is then removed.
  void Commit();

  // Writes size bytes as the whole file at path, through a temporary file as above. Throws
  // JobError.
  static void WriteBytes(const std::string& path, const void* data, std::size_t size);

private:
  [[noreturn]] void Fail(int error);
  // Creates the named temporary file from pattern (mkstemp's) and returns its descriptor.
  int CreateNamed(const std::string& pattern, mode_t mode);

  std::string Final;
  std::string Temporary;
  // The temporary file's name in the folder, once it has one.
  std::string Named;
  int Descriptor = -1;
  int Slot = -1;
  bool Finished = false;
};

} // namespace LatticeJobs

#endif
