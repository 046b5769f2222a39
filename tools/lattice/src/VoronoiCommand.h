// The `voronoi` command: a stochastic lattice along the edges of the Voronoi cells (or the
// Delaunay tetrahedra) of Poisson-disk seeds in a solid or a box, saved as a lattice file.
#ifndef LATTICE_TOOL_VORONOICOMMAND_H
#define LATTICE_TOOL_VORONOICOMMAND_H

#include "VoronoiJob.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

class VoronoiCommand {
public:
  // Adds the subcommand and its options to app.
  explicit VoronoiCommand(CLI::App& app);

  // Whether the command line named this command.
  bool Parsed() const { return Command->parsed(); }
  // Throws CLI::ValidationError for options that do not go together.
  void Validate() const;
  // Runs the job and prints its report on out. Throws the job's one-line errors.
  void Run(std::ostream& out) const;

  // The report as the line the tool prints.
  static std::string ReportText(const LatticeJobs::VoronoiReport& report);

private:
  CLI::App* Command = nullptr;
  std::string Solid;
  std::string Output;
  std::vector<double> Box;
  double Spacing = 1.0;
  std::string SpacingExpression;
  std::uint64_t Seed = 1;
  double Density = 0.0;
  double Radius = 0.0;
  bool Delaunay = false;
  CLI::Option* DensityOption = nullptr;
  CLI::Option* RadiusOption = nullptr;
  CLI::Option* SpacingOption = nullptr;
};

#endif
