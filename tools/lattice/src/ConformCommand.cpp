/*
 * Fills the hexahedra of a mesh with copies of a unit cell and saves the result as one lattice.
 * The constructor ties the options to members, Validate checks the rules between options, and Run
 * does the work, indexing the option vectors on the strength of those rules. Run takes the mesh
 * from a file or builds it from a shape, settles the beam radii, checks the mesh and weighs the
 * memory needed, and only then maps the cells. Saving comes before the summary is printed.
 */
#include "ConformCommand.h"

#include "AvailableMemory.h"
#include "ConformalMapping.h"
#include "DesignError.h"
#include "HexMeshMaps.h"
#include "HexMeshReading.h"
#include "LatticeFile.h"
#include "LatticeNBModel.h"
#include "OptionChecks.h"
#include "QuadGridFile.h"
#include "RadiusExpression.h"
#include "StageProgress.h"
#include "ToolError.h"
#include "UnitCell.h"

#include <algorithm>
#include <cmath>
#include <optional>

// Options write into members during parsing, so this object must stay in place until Run is done.
// Rules that span several options are not expressed here but in Validate.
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
                // Joins the names of the built-in cells with commas for the help text, so that a
                // cell added to the library's list shows up here by itself.
                std::string names;
                for (const std::string& name : LatticeDesign::UnitCell::BuiltInNames()) {
                  names += (names.empty() ? "" : ", ") + name;
                }
                return names;
              }())
      ->capture_default_str();
  Command->add_option("--cell-file", CellFile,
                      "Unit cell read from a JSON file (instead of --cell)");
  // Zero has to pass the check, since an inner radius of 0 asks for the solid cylinder; the
  // sphere's radii below must be positive.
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
  // Two or three counts are accepted here because the sphere takes two and the other shapes three;
  // Validate settles which. The range applies to each count, so a built mesh never has zero cells
  // along a direction.
  Command->add_option("--cells", Cells, "Cell counts of the built mesh, comma-separated")
      ->delimiter(',')
      ->expected(2, 3)
      ->check(CLI::Range(1u, 100000u));
  // The option itself is kept, as Validate and Run must know whether a radius was given and the
  // value alone does not tell.
  RadiusOption = Command
                     ->add_option("-r,--radius", Radius,
                                  "Beam radius at the cell corners (default: 5% of each "
                                  "hexahedron's size, as --scale-radius does)")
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

// Checks the rules between options and throws CLI11's validation error on the first one broken.
// Run repeats none of these checks, so it may be called only after this has passed.
void ConformCommand::Validate() const {
  // Counts the sources given: exactly one must be, so none and two are refused alike.
  const int sources = (Mesh.empty() ? 0 : 1) + (Cylinder.empty() ? 0 : 1) +
                      (Sphere.empty() ? 0 : 1) + (Slab.empty() ? 0 : 1) + (Grids.empty() ? 0 : 1);
  if (sources != 1) {
    throw CLI::ValidationError(
        "conform takes one of: a mesh file, --cylinder, --sphere, --slab or --grids");
  }
  // The cell name has a default and is never empty by itself, so the option's count is asked
  // whether the user gave it.
  if (!CellFile.empty() && Command->count("--cell") > 0) {
    throw CLI::ValidationError("--cell and --cell-file name the cell twice: give one");
  }
  if (Mesh.empty() && Cells.empty()) {
    throw CLI::ValidationError("--cylinder, --sphere, --slab and --grids need --cells");
  }
  if (!Mesh.empty() && !Cells.empty()) {
    throw CLI::ValidationError("--cells is for the built meshes, not a mesh file");
  }
  // Run reads the third count for these shapes, so a shorter list must not get through.
  if ((!Cylinder.empty() || !Slab.empty() || !Grids.empty()) && Cells.size() != 3) {
    throw CLI::ValidationError("--cylinder, --slab and --grids take three --cells counts");
  }
  if (!Sphere.empty() && Cells.size() != 2) {
    throw CLI::ValidationError("--sphere takes two --cells counts: N,NR");
  }
  // True when just one of the pair is given; both or neither pass.
  if (Slab.empty() != Rectangle.empty()) {
    throw CLI::ValidationError("--slab and --rect go together");
  }
  // A graded radius replaces the constant ones, so they are refused here instead of being silently
  // ignored. --min-radius stays allowed with a grade.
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
  using namespace LatticeDesign;
  // A cell file takes the place of the named cell; the name then holds only its default.
  const UnitCell cell = CellFile.empty() ? UnitCell::BuiltIn(Cell) : UnitCell::FromFile(CellFile);
  HexMesh mesh;
  std::string source;
  if (!Mesh.empty()) {
    mesh = ReadHexMesh(Mesh);
    source = Mesh;
  } else if (!Cylinder.empty()) {
    mesh =
        HexMeshMaps::Cylinder(Cylinder[0], Cylinder[1], Cylinder[2], Cells[0], Cells[1], Cells[2]);
    source = "the cylinder";
  } else if (!Sphere.empty()) {
    mesh = HexMeshMaps::SphereShell(Sphere[0], Sphere[1], Cells[0], Cells[1]);
    source = "the sphere shell";
  } else if (!Grids.empty()) {
    // A grid has one more point than cells along each side: 2 by 3 cells need 3 x 4 = 12 points.
    // The counts are widened to 64 bits before the sum and the product, because 100000 cells a
    // side give 10000200001 points, more than 32 bits hold.
    const std::uint64_t points = (std::uint64_t{Cells[0]} + 1) * (std::uint64_t{Cells[1]} + 1);
    // Read in order, so that an error names the first bad file.
    const std::vector<HexMesh::Point> lower = QuadGridFile::ReadFile(Grids[0], points);
    const std::vector<HexMesh::Point> upper = QuadGridFile::ReadFile(Grids[1], points);
    mesh = HexMeshMaps::BetweenGrids(lower, upper, Cells[0], Cells[1], Cells[2]);
    source = "the space between " + Grids[0] + " and " + Grids[1];
  } else {
    // Reached only for a slab, since Validate has made sure that one source is given, and with it
    // the four numbers of the rectangle and three counts.
    mesh = HexMeshMaps::BetweenSurfaces(Slab[0], Slab[1], Rectangle[0], Rectangle[1], Rectangle[2],
                                        Rectangle[3], Cells[0], Cells[1], Cells[2]);
    source = "the slab";
  }
  ConformSettings settings;
  // Declared outside the branch so that the expression lives until the mapping, which uses the
  // function bound from it, is done.
  std::optional<RadiusExpression> grade;
  if (!Grade.empty()) {
    grade.emplace(Grade, GradeRange[0], GradeRange[1]);
    settings.NodeRadius = grade->Bind();
  } else if (RadiusOption->count() == 0) {
    // Without --radius the radii are relative, whether or not --scale-radius was given. A
    // hexahedron of volume 8 has size 2, so its corner radius is 0.05 x 2 = 0.1. An --inner-radius
    // given alone is scaled as well: 0.03 becomes 0.06 there.
    settings.CornerRadius = 0.05;
    settings.InnerRadius = InnerRadiusOption->count() > 0 ? InnerRadius : 0.05;
    settings.ScaleWithCell = true;
  } else {
    settings.CornerRadius = Radius;
    // The inner radius follows the corner radius unless it was given, which keeps the beams of
    // even thickness.
    settings.InnerRadius = InnerRadiusOption->count() > 0 ? InnerRadius : Radius;
    settings.ScaleWithCell = ScaleRadius;
  }
  // Set apart from the branches above, so the lower limit goes with a graded, a relative or a
  // fixed radius alike.
  if (MinRadiusOption->count() > 0) {
    settings.MinRadius = MinRadius;
  }
  // Comes after the last change to the settings, since it looks at mesh and settings together, and
  // before any cell is mapped.
  CheckConformal(mesh, settings);
  const ConformalEstimate plan = PlanConformal(cell, mesh);
  // The need is estimated from the cell and the mesh alone, so that a lattice too large for memory
  // can be refused before it is built. The source text set above goes into the message.
  LatticeMemory::Require(plan.Bytes, "mapping cells into " + source);
  std::unique_ptr<LatticeNBModel> lattice;
  {
    // The inner block ends the progress display before the file is saved and the summary printed;
    // the lattice is declared outside it to outlive it.
    StageProgress progress("conform");
    lattice = MapConformal(cell, mesh, settings, progress);
  }
  LatticeFile::Save(*lattice, Output);
  // Elements of the mesh file that are not hexahedra get no cells; their description is kept so
  // that the summary can say what was left out.
  const std::string others = OtherElementsText(mesh);
  const int parts = lattice->GetNbConnectedComponents();
  out << "wrote " << Output << ": " << cell.Name() << " cells in the " << mesh.Hexahedra.size()
      << " hexahedra of " << source << ", " << lattice->NumNodes() << " nodes, "
      << lattice->NumBeams() << " beams, " << parts
      << (parts == 1 ? " connected part\n" : " connected parts\n");
  // Empty when there is nothing to tell, and then the line is not printed.
  if (!others.empty()) {
    out << "left out the mesh's other elements: " << others << "\n";
  }
}
