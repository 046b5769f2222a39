// An output file that appears under its name whole or not at all. It is written under a hidden
// temporary name in the same folder and renamed into place by Commit; a failure, an exception or
// an interrupt (SIGINT, SIGTERM, SIGHUP) before that removes the temporary file and leaves any
// older file of that name untouched.
#ifndef LATTICE_TOOL_ATOMICOUTPUTFILE_H
#define LATTICE_TOOL_ATOMICOUTPUTFILE_H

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

  // Renames the temporary file to the final name, replacing an older file. Throws ToolError on
  // failure, and the temporary file is then removed.
  void Commit();

private:
  std::string Final;
  std::string Temporary;
  bool Finished = false;
};

#endif
