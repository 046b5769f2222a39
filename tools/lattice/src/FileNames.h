// The small text work on file names and option words that the commands share.
#ifndef LATTICE_TOOL_FILENAMES_H
#define LATTICE_TOOL_FILENAMES_H

#include <string>

class FileNames {
public:
  // The text in lower case (ASCII letters only).
  static std::string Lowered(std::string text);
  // The extension of the path's last component, without its dot and in lower case; empty when it
  // has none.
  static std::string LoweredExtension(const std::string& path);
  // The path with its last component's extension (if any) replaced by extension (with its dot).
  static std::string WithExtension(const std::string& path, const std::string& extension);
};

#endif
