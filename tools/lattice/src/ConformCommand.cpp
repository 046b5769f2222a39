#include "ConformCommand.h"

#include "ConformJob.h"
#include "OptionChecks.h"
#include "StageProgress.h"
#include "UnitCell.h"

#include <cmath>

ConformCommand::ConformCommand(CLI::App& app) {
  Command = app.add_subcommand(
      "conform",
      "Map a unit cell into every hexahedron of a mesh, so the lattice follows the part.");
  Command->add_option("mesh", Mesh,
                      "Hexahedral mesh: .msh (Gmsh 2 or 4.1 ASCII), .inp (C3D8), .vtk or .vtu");
  Command->add_option("-o,--output", Output, "Lattice file to write")->required();
  Command
      ->add_option(
          "-c,--cell", Cell,
          "Unit cell: " +
              [] {
                std::string names;
                for (const std::string& name : LatticeDesign::UnitCell::BuiltInNames()) {
                  names += (names.empty() ? "" : ", ") + name;
                }
                return names;
              }())
      ->capture_default_str();
  Command->add_option("--cell-file", CellFile,
                      "Unit cell read from a JSON file (instead of --cell)");
  Command
      ->add_option(
          "--cylinder", Cylinder,
          "Instead of a mesh: the annulus R0,R1,H around z, with --cells NR,NT,NZ (R0 = 0: the "
          "solid cylinder, NT a multiple of 4)")
      ->delimiter(',')
      ->expected(3)
      ->check(OptionChecks::NonNegativeFinite());
  Command
      ->add_option("--sphere", Sphere,
                   "Instead of a mesh: the spherical shell R0,R1, with --cells N,NR (N x N per "
                   "cube patch, NR through the shell)")
      ->delimiter(',')
      ->expected(2)
      ->check(OptionChecks::PositiveFinite());
  Command
      ->add_option("--slab", Slab,
                   "Instead of a mesh: between the height fields LOWER and UPPER (expressions of "
                   "x and y), with --rect X0,X1,Y0,Y1 and --cells NX,NY,NZ")
      ->expected(2);
  Command
      ->add_option("--grids", Grids,
                   "Instead of a mesh: between two matching quad grids, text files LOWER and "
                   "UPPER of (NU + 1) x (NV + 1) points x y z, u fastest, with --cells NU,NV,NW "
                   "(NW layers from each lower point to its upper point)")
      ->expected(2);
  Command->add_option("--rect", Rectangle, "The slab's rectangle X0,X1,Y0,Y1")
      ->delimiter(',')
      ->expected(4)
      ->check(OptionChecks::Finite());
  Command->add_option("--cells", Cells, "Cell counts of the built mesh, comma-separated")
      ->delimiter(',')
      ->expected(2, 3)
      ->check(CLI::Range(1u, 100000u));
  RadiusOption =
      Command
          ->add_option("-r,--radius", Radius,
                       "Beam radius at the cell corners (default: " +
                           std::to_string(std::lround(100 * LatticeJobs::DefaultConformRadius)) +
                           "% of each hexahedron's size, as --scale-radius does)")
          ->check(OptionChecks::PositiveFinite());
  InnerRadiusOption =
      Command
          ->add_option("--inner-radius", InnerRadius,
                       "Beam radius at the cell's other nodes (default: the radius)")
          ->check(OptionChecks::PositiveFinite());
  Command->add_flag("--scale-radius", ScaleRadius,
                    "The radii are for a hexahedron of size 1: each hexahedron's beams take them "
                    "times its size (cube root of its volume), keeping the relative density");
  MinRadiusOption =
      Command->add_option("--min-radius", MinRadius, "Raise every thinner beam end to this radius")
          ->check(OptionChecks::PositiveFinite());
  Command->add_option("--grade", Grade,
                      "Radius of every beam end as an expression of x, y and z (e.g. "
                      "\"0.05 + 0.01 * z\")");
  Command
      ->add_option("--grade-range", GradeRange,
                   "Smallest and largest radius the graded one is clamped to (required with "
                   "--grade)")
      ->expected(2)
      ->check(OptionChecks::PositiveFinite());
}

void ConformCommand::Validate() const {
  const int sources = (Mesh.empty() ? 0 : 1) + (Cylinder.empty() ? 0 : 1) +
                      (Sphere.empty() ? 0 : 1) + (Slab.empty() ? 0 : 1) + (Grids.empty() ? 0 : 1);
  if (sources != 1) {
    throw CLI::ValidationError(
        "conform takes one of: a mesh file, --cylinder, --sphere, --slab or --grids");
  }
  if (!CellFile.empty() && Command->count("--cell") > 0) {
    throw CLI::ValidationError("--cell and --cell-file name the cell twice: give one");
  }
  if (Mesh.empty() && Cells.empty()) {
    throw CLI::ValidationError("--cylinder, --sphere, --slab and --grids need --cells");
  }
  if (!Mesh.empty() && !Cells.empty()) {
    throw CLI::ValidationError("--cells is for the built meshes, not a mesh file");
  }
  if ((!Cylinder.empty() || !Slab.empty() || !Grids.empty()) && Cells.size() != 3) {
    throw CLI::ValidationError("--cylinder, --slab and --grids take three --cells counts");
  }
  if (!Sphere.empty() && Cells.size() != 2) {
    throw CLI::ValidationError("--sphere takes two --cells counts: N,NR");
  }
  if (Slab.empty() != Rectangle.empty()) {
    throw CLI::ValidationError("--slab and --rect go together");
  }
  if (!Grade.empty() &&
      (RadiusOption->count() > 0 || InnerRadiusOption->count() > 0 || ScaleRadius)) {
    throw CLI::ValidationError(
        "--grade sets every radius: leave out --radius, --inner-radius and --scale-radius");
  }
  if (Grade.empty() != GradeRange.empty()) {
    throw CLI::ValidationError("--grade and --grade-range go together");
  }
}

void ConformCommand::Run(std::ostream& out) const {
  LatticeJobs::ConformOptions options;
  options.Mesh = Mesh;
  options.Cylinder = Cylinder;
  options.Sphere = Sphere;
  options.Slab = Slab;
  options.Rect = Rectangle;
  options.GridFiles = Grids;
  options.Cells = Cells;
  options.Cell = Cell;
  options.CellFile = CellFile;
  if (RadiusOption->count() > 0) {
    options.Radius = Radius;
  }
  if (InnerRadiusOption->count() > 0) {
    options.InnerRadius = InnerRadius;
  }
  options.ScaleRadius = ScaleRadius;
  if (MinRadiusOption->count() > 0) {
    options.MinRadius = MinRadius;
  }
  options.Grade = Grade;
  options.GradeRange = GradeRange;
  options.Output = Output;
  StageProgress progress("lattice conform");
  const LatticeJobs::ConformReport report = LatticeJobs::RunConform(options, progress);
  out << "wrote " << report.Output << ": " << report.CellName << " cells in the "
      << report.Hexahedra << " hexahedra of " << report.Source << ", " << report.Nodes << " nodes, "
      << report.Beams << " beams, " << report.Parts
      << (report.Parts == 1 ? " connected part\n" : " connected parts\n");
  if (!report.OtherElements.empty()) {
    out << "left out the mesh's other elements: " << report.OtherElements << "\n";
  }
}
