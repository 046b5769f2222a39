// The `fill` command: a solid from an STL or 3MF file filled with a joined lattice trimmed at
// its surface, saved as a lattice file.
#ifndef LATTICE_TOOL_FILLCOMMAND_H
#define LATTICE_TOOL_FILLCOMMAND_H

#include <CLI/CLI.hpp>

#include <array>
#include <ostream>
#include <string>
#include <vector>

class FillCommand {
public:
  // Adds the subcommand and its options to app.
  explicit FillCommand(CLI::App& app);

  // Whether the command line named this command.
  bool Parsed() const { return Command->parsed(); }
  // Throws CLI::ValidationError for options that do not go together.
  void Validate() const;
  // Reads the solid, estimates the lattice's memory and refuses what the machine cannot hold,
  // fills, saves and reports on out. Throws ToolError or DesignError with one line.
  void Run(std::ostream& out) const;

private:
  CLI::App* Command = nullptr;
  std::string Solid;
  std::string Output;
  std::string Cell = "bcc";
  std::string CellFile;
  std::vector<double> CellSize{1.0};
  std::vector<double> Origin{0.0, 0.0, 0.0};
  std::vector<double> Rotation{0.0, 0.0, 0.0};
  double Radius = 0.0;
  double InnerRadius = 0.0;
  double MinRadius = 0.0;
  std::string Grade;
  std::vector<double> GradeRange;
  double MinLength = 0.0;
  double MinStub = 0.0;
  bool LargestPart = false;
  CLI::Option* RadiusOption = nullptr;
  CLI::Option* InnerRadiusOption = nullptr;
  CLI::Option* MinRadiusOption = nullptr;
};

#endif
