// The `check` command: a lattice file checked against a printer profile; prints the summary
// (text or JSON), writes the flags (CSV or JSON) and the flagged lattice (VTK) when asked, and
// answers with its exit status whether the lattice passes.
#ifndef LATTICE_TOOL_CHECKCOMMAND_H
#define LATTICE_TOOL_CHECKCOMMAND_H

#include "LatticeChecker.h"

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>
#include <vector>

class CheckCommand {
public:
  // The exit status of a lattice that breaks a rule (0 when it passes; 1 and 2 are errors).
  static constexpr int FailedStatus = 3;

  // Adds the subcommand and its options to app.
  explicit CheckCommand(CLI::App& app);

  // Whether the command line named this command.
  bool Parsed() const { return Command->parsed(); }
  // Reads, checks, prints and writes; returns 0 when the lattice passes, FailedStatus when it
  // does not. Throws ToolError or CheckError with one line.
  int Run(std::ostream& out) const;

private:
  CLI::App* Command = nullptr;
  std::string Input;
  std::string Profile;
  std::vector<double> BuildDirection;
  double PlateTolerance = LatticeCheck::CheckOptions().PlateTolerance;
  bool Json = false;
  std::string Flags;
  std::string Vtk;
  std::string Skin;
  double SkinThickness = 0.0;
  int DrainHoles = 0;
  double DrainDiameter = 0.0;
  double Voxel = 0.0;
};

#endif
