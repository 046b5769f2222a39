/*
 * Binds the options of the mesh subcommand to members, checks how they combine, and hands them to
 * the mesh job. CLI11 fills the members during parsing, so Run belongs after it. Run checks first,
 * then builds the job's options from a copy, runs the job and prints its report. Figures and
 * Cleaning turn that report into text, and Warn sends its warnings to standard error.
 */
#include "MeshCommand.h"

#include "OptionChecks.h"
#include "PathNames.h"
#include "StageProgress.h"
#include "ToolError.h"

#include <algorithm>
#include <iostream>
#include <sstream>

// CLI11 keeps references to the bound members, so this object must stay alive at the same address
// until parsing is over.
MeshCommand::MeshCommand(CLI::App& app) {
  Command = app.add_subcommand(
      "mesh", "Write the lattice as one closed triangle mesh (STL, 3MF, or an SVG picture).");
  Command->add_option("file", Options.Input, "Lattice file to read")->required();
  Command->add_option("-o,--output", Options.Output, "Mesh file to write (.stl, .3mf or .svg)")
      ->required();
  Command
      ->add_option("--voxel", Options.Voxel,
                   "Voxel size (default: a quarter of the smallest beam radius)")
      ->check(OptionChecks::PositiveFinite());
  Command
      ->add_option("--adaptivity", Options.Adaptivity,
                   "0 to 0.5: merge flat regions into fewer, larger polygons before decimation")
      ->check(OptionChecks::UnitFraction())
      ->capture_default_str();
  Command->add_flag("--no-node-spheres", NoNodeSpheres,
                    "Leave out the sphere of each node's radius");
  Command->add_flag("--beam-lattice", Options.BeamLattice,
                    "3MF only: a beam lattice with the mesh as its representation");
  Command
      ->add_option("--max-error", Options.MaxError,
                   "Largest distance decimation may move the surface, in voxels (0: no decimation)")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  Command->add_option(
      "--min-piece", Options.MinPieceVolume,
      "Drop separate pieces and fill voids of a smaller volume (default: one voxel's; "
      "negative: keep all)");
  Command->add_option("--min-void", Options.MinVoidVolume,
                      "Fill enclosed voids of a smaller volume (default: eight voxels'; negative: "
                      "keep all)");
  Command->add_option("--part", Options.Part, "Clip the lattice to this part (.stl or .3mf)");
  Command->add_option("--skin", Skin,
                      "Clip the lattice to this part (.stl or .3mf) and add a skin inside it");
  Command->add_option("--skin-thickness", SkinThickness, "The skin's thickness")
      ->check(OptionChecks::PositiveFinite());
  Command
      ->add_option("--drain-holes", Options.DrainHoles,
                   "Holes through the skin at its lowest points")
      ->check(CLI::Range(0, 1000));
  Command->add_option("--drain-diameter", Options.DrainDiameter, "The drain holes' diameter")
      ->check(OptionChecks::PositiveFinite());
  // The delimiter splits \"0,0,1\" into the three values that expected(3) asks for.
  Command
      ->add_option("--build-direction", BuildDirection, "x,y,z: up while printing (default 0,0,1)")
      ->delimiter(',')
      ->expected(3);
  Command
      ->add_option("--tile", Options.TileVoxels,
                   "Edge of a tile in voxels, a multiple of 8 (default: the largest that fits the "
                   "memory limit and keeps the threads busy)")
      ->check(CLI::Range(16u, 1u << 30));
  Command->add_flag("--untiled", Untiled,
                    "Build and mesh the whole field at once instead of in tiles");
  Command->add_flag("--json", Json,
                    "Print the report as one JSON object (the keys Python's MeshReport reads)");
}

void MeshCommand::Run(std::ostream& out) const {
  // Both options end up in the job's single Part field, so only one of them can be honoured.
  if (!Options.Part.empty() && !Skin.empty()) {
    throw ToolError("give the part once: --part clips the lattice, --skin adds a skin too");
  }
  // The thickness starts at 0 and its option accepts only positive numbers, so a value above 0
  // means that it was given.
  if (!Skin.empty() && !(SkinThickness > 0.0)) {
    throw ToolError("--skin needs --skin-thickness");
  }
  // A count of 0 drain holes is let through without a skin, since it asks for nothing.
  if (Skin.empty() && (SkinThickness > 0.0 || Options.DrainHoles > 0)) {
    throw ToolError("--skin-thickness and --drain-holes need --skin PART");
  }
  // The option's range starts at 16, so a tile size given on the command line is above 0.
  if (Untiled && Options.TileVoxels > 0) {
    throw ToolError("--tile and --untiled exclude each other");
  }
  // The default already has three entries. The test also fixes the length of the copy into the
  // job's options further down.
  if (BuildDirection.size() != 3) {
    throw ToolError("--build-direction takes three numbers: x,y,z");
  }
  const std::string extension = LatticeJobs::PathNames::LoweredExtension(Options.Output);
  // Only these two extensions are refused here; any other one goes on to the job.
  if (Options.BeamLattice && (extension == "stl" || extension == "svg")) {
    throw ToolError("--beam-lattice needs a .3mf output");
  }
  // Run is const, so the values that need translating go into a copy. The two negative flags are
  // inverted on the way: --no-node-spheres clears NodeSpheres and --untiled clears Tiled.
  LatticeJobs::MeshOptions options = Options;
  options.NodeSpheres = !NoNodeSpheres;
  // A skin also clips, so its file becomes the part. Without --skin the part and the thickness
  // stay as Options has them.
  if (!Skin.empty()) {
    options.Part = Skin;
    options.SkinThickness = SkinThickness;
  }
  std::copy(BuildDirection.begin(), BuildDirection.end(), options.BuildDirection.begin());
  options.Tiled = !Untiled;
  StageProgress progress("lattice mesh");
  const LatticeJobs::MeshReport report = LatticeJobs::RunMesh(options, progress);
  if (Json) {
    out << LatticeJobs::TableJson(LatticeJobs::TableOf(report), 2) << '\n';
  } else {
    out << "wrote " << report.Output << ": " << report.Format << ", " << report.Mesher.Triangles
        << " triangles, " << report.Mesher.Check.Describe() << "\n  " << Figures(report) << '\n'
        << Cleaning(report) << '\n';
  }
  // Warnings go to standard error, so with --json the output stream gets nothing but the JSON
  // object and its newline.
  Warn(report);
}

std::string MeshCommand::Figures(const LatticeJobs::MeshReport& report) {
  std::ostringstream text;
  // Six significant digits: a volume of 1234.5678 prints as 1234.57.
  text.precision(6);
  text << "voxel " << report.Mesher.VoxelSize << ", volume " << report.Mesher.Volume
       << ", surface area " << report.Mesher.Area << ", relative density " << report.RelativeDensity
       << " of the " << (report.AgainstPart ? "part" : "node box") << "'s "
       << report.ReferenceVolume << " (meshed " << report.MeshedDensity << ")";
  return text.str();
}

// Builds one line from clauses that appear only when their step did something, then a further line
// for each void. The leading spaces indent it below the report's first line.
std::string MeshCommand::Cleaning(const LatticeJobs::MeshReport& report) {
  const LatticeMesh::MeshReport& mesher = report.Mesher;
  std::ostringstream text;
  text.precision(4);
  text << "  " << mesher.ExtractedTriangles << " triangles extracted";
  // A mesh built in one piece says nothing about tiles.
  if (mesher.Tiles > 1) {
    text << " in " << mesher.Tiles << " tiles of " << mesher.TileVoxels << " voxels ("
         << mesher.ConcurrentTiles << " at a time)";
  }
  // A bound of 0 means no decimation, so neither the bound nor the measured distance is printed.
  if (mesher.MaxError > 0.0) {
    text << ", decimated within " << mesher.MaxError << " of the surface (largest distance "
         << mesher.MeasuredError << ")";
  }
  if (mesher.BalanceShift > 0.0) {
    text << ", then vertices moved by up to " << mesher.BalanceShift
         << " along their normals to balance the volume";
  }
  if (mesher.DroppedPieces > 0) {
    text << "; dropped " << mesher.DroppedPieces << " separate pieces under the smallest volume ("
         << mesher.DroppedPieceVolume << " in all)";
  }
  if (mesher.FilledVoids > 0) {
    text << "; filled " << mesher.FilledVoids << " enclosed voids under the smallest volume ("
         << mesher.FilledVoidVolume << " in all)";
  }
  // These voids are listed one by one with four significant digits, so 0.123456 reads 0.1235.
  for (const double volume : mesher.Voids) {
    text << "\n  enclosed void of volume " << volume;
  }
  return text.str();
}

void MeshCommand::Warn(const LatticeJobs::MeshReport& report) {
  for (const std::string& warning : report.Warnings) {
    std::cerr << "lattice: warning: " << warning << '\n';
  }
}
