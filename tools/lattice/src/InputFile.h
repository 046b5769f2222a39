// Checks on a file the tool is about to read, so that a missing or unreadable file gets the
// system's own reason rather than a reader's guess.
#ifndef LATTICE_TOOL_INPUTFILE_H
#define LATTICE_TOOL_INPUTFILE_H

#include <cstdint>
#include <string>

class InputFile {
public:
  // The size in bytes of the file at path (0 for a pipe or device), and in regular whether it is
  // a regular file. Throws ToolError ("cannot open PATH: reason") when it does not exist, is a
  // folder or cannot be opened for reading.
  static std::uint64_t CheckReadable(const std::string& path, bool& regular);
  // The same, for callers that do not ask what kind of file it is.
  static std::uint64_t CheckReadable(const std::string& path);
  // The same for a reader that needs a regular file: anything else is refused.
  static std::uint64_t CheckRegular(const std::string& path);
};

#endif
