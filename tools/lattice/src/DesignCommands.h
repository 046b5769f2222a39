// The commands built on LatticeDesign that work on a lattice file: weld and clean. Like the
// others they report on `out` and throw ToolError, leaving no half-written output behind.
#ifndef LATTICE_TOOL_DESIGNCOMMANDS_H
#define LATTICE_TOOL_DESIGNCOMMANDS_H

#include "LatticeCleaner.h"

#include <ostream>
#include <string>

class DesignCommands {
public:
  // Merges the nodes of input closer than tolerance and saves the result to output.
  static void Weld(const std::string& input, const std::string& output, double tolerance,
                   std::ostream& out);
  // Removes from input what settings name and saves the result to output.
  static void Clean(const std::string& input, const std::string& output,
                    const LatticeDesign::CleanSettings& settings, std::ostream& out);
};

#endif
