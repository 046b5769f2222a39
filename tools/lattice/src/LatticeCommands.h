// The work behind each subcommand of the lattice tool, apart from parsing the command line.
// Every command reports on `out` (standard output) and throws ToolError on failure, leaving no
// half-written output file behind.
#ifndef LATTICE_TOOL_LATTICECOMMANDS_H
#define LATTICE_TOOL_LATTICECOMMANDS_H

#include "LatticeSvgWriter.h"

#include <ostream>
#include <string>
#include <vector>

class LatticeCommands {
public:
  // The formats `export` writes.
  enum class ExportFormat { ThreeMf, Vtk, Svg };
  // A check whose findings the SVG picture shows.
  struct PictureCheck {
    // The printer profile's path; empty for no check.
    std::string Profile;
    // Replaces the profile's build direction when it holds x, y, z.
    std::vector<double> BuildDirection;
  };

  // Prints the summary of the lattice file input, as text or as one JSON object.
  static void Info(const std::string& input, bool json, std::ostream& out);
  // Writes the lattice file input to output in the format given, or else the one output's
  // extension names (.3mf, .vtk, .svg). svg sets the picture's size and view; its caption is
  // filled in here. With a check's profile, the picture draws the beams that break a rule in the
  // rule's colour, rings the nodes that break a node rule, and lists the rules in a legend.
  static void Export(const std::string& input, const std::string& output, const std::string& format,
                     const LatticeSvgWriter::Settings& svg, const PictureCheck& check,
                     std::ostream& out);
  // Reads the beam lattices of the 3MF file input and saves them as a lattice file.
  static void Import(const std::string& input, const std::string& output, std::ostream& out);

  // The export format: the one named (3mf, vtk, svg), or else the one of output's extension.
  // Throws ToolError when neither names a known format.
  static ExportFormat FormatOf(const std::string& output, const std::string& format);
};

#endif
