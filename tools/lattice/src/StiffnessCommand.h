// The `stiffness` command: a lattice file solved as a 3-D frame, its effective stiffness
// printed, its displacements and beam forces written for ParaView.
#ifndef LATTICE_TOOL_STIFFNESSCOMMAND_H
#define LATTICE_TOOL_STIFFNESSCOMMAND_H

#include "MechanicsResult.h"
#include "MechanicsSettings.h"

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>

class LatticeNBModel;

class StiffnessCommand {
public:
  // Adds the subcommand and its options to app.
  explicit StiffnessCommand(CLI::App& app);

  // Whether the command line named this command.
  bool Parsed() const { return Command->parsed(); }
  // Throws CLI::ValidationError for options that do not go together.
  void Validate() const;
  // Reads the lattice, solves, prints the figures (text or JSON) on out and writes the .vtu
  // result when asked. Throws ToolError or MechanicsError with one line. With `--solver petsc`
  // under mpirun every process solves its share and only the lead process prints and writes.
  void Run(std::ostream& out) const;

private:
  // Prints the figures on out.
  void Print(const LatticeNBModel& lattice, const LatticeMechanics::MechanicsResult& result,
             const LatticeMechanics::MechanicsSettings& settings, std::ostream& out) const;

  CLI::App* Command = nullptr;
  std::string Input;
  std::string Output;
  // The library's settings record, options parsed into it; its defaults are the options'.
  LatticeMechanics::MechanicsSettings Settings;
  std::string Axis;
  bool Periodic = false;
  std::string Loads;
  double Yield = 0.0;
  bool EulerBernoulli = false;
  std::string Solver;
  bool Json = false;
  bool PerBeam = false;
  CLI::Option* YieldOption = nullptr;
  CLI::Option* StrainOption = nullptr;
  CLI::Option* AxisOption = nullptr;
};

#endif
