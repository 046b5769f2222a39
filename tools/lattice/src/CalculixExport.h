// `export -o model.inp`: the frame problem `stiffness` solves, as a CalculiX deck. Its options
// join the export command's.
#ifndef LATTICE_TOOL_CALCULIXEXPORT_H
#define LATTICE_TOOL_CALCULIXEXPORT_H

#include "CalculixDeck.h"
#include "MechanicsSettings.h"

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>

class CalculixExport {
public:
  // Adds the deck's options to the export subcommand.
  explicit CalculixExport(CLI::App& exporting);

  // Whether the export writes a deck: --format inp, or an output ending in .inp.
  static bool Chosen(const std::string& output, const std::string& format);
  // Reads the lattice and writes the deck to output. Throws ToolError or MechanicsError.
  void Run(const std::string& input, const std::string& output, std::ostream& out) const;

private:
  // The library's settings record, options parsed into it; its defaults are the options'.
  LatticeMechanics::MechanicsSettings Settings;
  std::string Axis;
  std::string Loads;
  int ElementsPerBeam = LatticeMechanics::CalculixDeck::DeckLimits::DefaultElementsPerBeam;
};

#endif
