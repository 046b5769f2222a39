// The work behind each subcommand of the lattice tool, apart from parsing the command line.
// Every command reports on `out` (standard output) and throws ToolError on failure, leaving no
// half-written output file behind.
#ifndef LATTICE_TOOL_LATTICECOMMANDS_H
#define LATTICE_TOOL_LATTICECOMMANDS_H

#include <ostream>
#include <string>

class LatticeCommands {
public:
  // Prints the summary of the lattice file input, as text or as one JSON object.
  static void Info(const std::string& input, bool json, std::ostream& out);
};

#endif
