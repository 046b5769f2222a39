// The `conform` command: a unit cell mapped into every hexahedron of a mesh (from a file, or
// built for a cylinder, a sphere shell or a slab between two surfaces), saved as a lattice file,
// through the conform job.
#ifndef LATTICE_TOOL_CONFORMCOMMAND_H
#define LATTICE_TOOL_CONFORMCOMMAND_H

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>
#include <vector>

class ConformCommand {
public:
  // Adds the subcommand and its options to app.
  explicit ConformCommand(CLI::App& app);

  // Whether the command line named this command.
  bool Parsed() const { return Command->parsed(); }
  // Throws CLI::ValidationError for options that do not go together.
  void Validate() const;
  // Runs the conform job (mesh read or built, memory planned, cell mapped, lattice saved) and
  // reports on out. Throws the job's one-line errors.
  void Run(std::ostream& out) const;

private:
  CLI::App* Command = nullptr;
  std::string Mesh;
  std::string Output;
  std::string Cell = "bcc";
  std::string CellFile;
  std::vector<double> Cylinder;
  std::vector<double> Sphere;
  std::vector<std::string> Slab;
  std::vector<std::string> Grids;
  std::vector<double> Rectangle;
  std::vector<std::uint32_t> Cells;
  double Radius = 0.0;
  double InnerRadius = 0.0;
  double MinRadius = 0.0;
  bool ScaleRadius = false;
  std::string Grade;
  std::vector<double> GradeRange;
  CLI::Option* RadiusOption = nullptr;
  CLI::Option* InnerRadiusOption = nullptr;
  CLI::Option* MinRadiusOption = nullptr;
};

#endif
