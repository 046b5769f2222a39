// The `stiffness` command: a lattice file solved as a 3-D frame, its effective stiffness
// printed, its displacements and beam forces written for ParaView.
#ifndef LATTICE_TOOL_STIFFNESSCOMMAND_H
#define LATTICE_TOOL_STIFFNESSCOMMAND_H

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>

class StiffnessCommand {
public:
  // Adds the subcommand and its options to app.
  explicit StiffnessCommand(CLI::App& app);

  // Whether the command line named this command.
  bool Parsed() const { return Command->parsed(); }
  // Throws CLI::ValidationError for options that do not go together.
  void Validate() const;
  // Reads the lattice, solves, prints the figures (text or JSON) on out and writes the .vtu
  // result when asked. Throws ToolError or MechanicsError with one line.
  void Run(std::ostream& out) const;

private:
  CLI::App* Command = nullptr;
  std::string Input;
  std::string Output;
  double Modulus = 0.0;
  double Poisson = 0.0;
  double Density = 1.0;
  std::string Axis = "z";
  double Strain = 0.01;
  bool Periodic = false;
  std::string Loads;
  double Yield = 0.0;
  unsigned Buckling = 0;
  bool EulerBernoulli = false;
  std::string Solver = "auto";
  bool Json = false;
  bool PerBeam = false;
  CLI::Option* YieldOption = nullptr;
  CLI::Option* StrainOption = nullptr;
  CLI::Option* AxisOption = nullptr;
};

#endif
