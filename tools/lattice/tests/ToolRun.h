// One run of the lattice tool: its exit status and everything it wrote.
#ifndef LATTICE_TOOL_TESTS_TOOLRUN_H
#define LATTICE_TOOL_TESTS_TOOLRUN_H

#include <string>
#include <vector>

struct ToolRun {
  // Runs the tool with arguments in folder, standard input closed and both outputs captured
  // (so neither is a terminal). Status is the exit status, or 128 + the signal that ended it.
  static ToolRun Of(const std::vector<std::string>& arguments, const std::string& folder);

  int Status = -1;
  std::string Out;
  std::string Err;

  // Err split into lines.
  std::vector<std::string> ErrLines() const;
};

#endif
