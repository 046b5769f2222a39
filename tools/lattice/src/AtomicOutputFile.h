// An output file that appears under its name whole or not at all. It is written under a hidden
// temporary name in the same folder, created exclusively with the mode the finished file gets (an
// older file's mode, or else the ordinary mode of a new file), flushed to the device and renamed
// into place by Commit. A failure, an exception or an interrupt (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT) before that removes the temporary file and leaves any older file of that name
// untouched. Once one exists, SIGXFSZ is ignored, so that passing the file-size limit is an
// ordinary write error.
#ifndef LATTICE_TOOL_ATOMICOUTPUTFILE_H
#define LATTICE_TOOL_ATOMICOUTPUTFILE_H

#include <cstddef>
#include <string>

class AtomicOutputFile {
public:
  // Creates the empty temporary file beside finalPath. Throws ToolError when the folder does not
  // exist or cannot be written.
  explicit AtomicOutputFile(std::string finalPath);
  // Removes the temporary file unless Commit succeeded.
  ~AtomicOutputFile();

  AtomicOutputFile(const AtomicOutputFile&) = delete;
  AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;

  // Where to write the contents.
  const std::string& TemporaryPath() const { return Temporary; }
  // The name the contents get on Commit.
  const std::string& FinalPath() const { return Final; }

  // Appends size bytes to the temporary file. Throws ToolError ("cannot write PATH: reason").
  void Append(const void* data, std::size_t size);

  // Flushes the temporary file to the device and renames it to the final name, replacing an
  // older file. Throws ToolError on failure, and the temporary file is then removed.
  void Commit();

  // Writes size bytes as the whole file at path, through a temporary file as above. Throws
  // ToolError.
  static void WriteBytes(const std::string& path, const void* data, std::size_t size);

private:
  [[noreturn]] void Fail(int error);

  std::string Final;
  std::string Temporary;
  int Slot = -1;
  bool Finished = false;
};

#endif
