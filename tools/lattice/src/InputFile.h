// Checks on a file the tool is about to read, so that a missing or unreadable file gets the
// system's own reason rather than a reader's guess.
#ifndef LATTICE_TOOL_INPUTFILE_H
#define LATTICE_TOOL_INPUTFILE_H

#include <cstdint>
#include <string>

class InputFile {
public:
  // The size in bytes of the regular file at path. Throws ToolError ("cannot open PATH: reason")
  // when it does not exist, is a folder or cannot be opened for reading.
  static std::uint64_t CheckReadable(const std::string& path);
};

#endif
