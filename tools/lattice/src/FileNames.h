// The small text work on file names and option words that the commands share.
#ifndef LATTICE_TOOL_FILENAMES_H
#define LATTICE_TOOL_FILENAMES_H

#include <string>
#include <vector>

class FileNames {
public:
  // The text in lower case (ASCII letters only).
  static std::string Lowered(std::string text);
  // The extension of the path's last component, without its dot and in lower case; empty when it
  // has none.
  static std::string LoweredExtension(const std::string& path);
  // The path with its last component's extension (if any) replaced by extension (with its dot).
  static std::string WithExtension(const std::string& path, const std::string& extension);

  // Throws ToolError when output names the same file as one of inputs (the same device and
  // inode, through symbolic and hard links alike): writing it would destroy the input. Empty
  // inputs and outputs that do not exist yet pass.
  static void RefuseOutputOverInput(const std::string& output,
                                    const std::vector<std::string>& inputs);
  // Throws ToolError when the extension of output, a lattice file to write, names another format
  // the tool reads or writes (.stl, .3mf, .vtk, .svg, .json, ...): such a file would not be what
  // its name says. Other extensions, and none, pass.
  static void RefuseOtherFormat(const std::string& output);
};

#endif
