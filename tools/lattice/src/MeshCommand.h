// `lattice mesh`: the lattice as one closed triangle mesh, written as binary STL, 3MF or an SVG
// picture, through the jobs library's mesh job. Built only with the mesh library
// (LATTICE_TOOL_HAS_MESH).
#ifndef LATTICE_TOOL_MESHCOMMAND_H
#define LATTICE_TOOL_MESHCOMMAND_H

#include "MeshJob.h"

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>
#include <vector>

class MeshCommand {
public:
  // Adds the subcommand and its options to app.
  explicit MeshCommand(CLI::App& app);

  // Whether the command line named this command.
  bool Parsed() const { return Command->parsed(); }
  // Runs the job and prints its report on out (text, or with --json the report's table as one
  // JSON object), its warnings on standard error. Throws the job's one-line errors.
  void Run(std::ostream& out) const;

  // The mesh's figures beside the lattice's one relative density, on one line.
  static std::string Figures(const LatticeJobs::MeshReport& report);
  // The triangles extracted, the shells dropped and the decimation's bound, and the voids left.
  static std::string Cleaning(const LatticeJobs::MeshReport& report);
  // Prints the report's warnings on standard error.
  static void Warn(const LatticeJobs::MeshReport& report);

private:
  CLI::App* Command = nullptr;
  LatticeJobs::MeshOptions Options;
  bool NoNodeSpheres = false;
  std::string Skin;
  double SkinThickness = 0.0;
  std::vector<double> BuildDirection = {0.0, 0.0, 1.0};
  bool Untiled = false;
  bool Json = false;
};

#endif
