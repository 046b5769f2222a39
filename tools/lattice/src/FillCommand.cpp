/*
 * Declares the fill options, checks the combinations the parser cannot express, runs the fill job
 * and words its report. Most options land directly in the job's struct; cell size, origin and
 * rotation are gathered as lists and moved over in Run. The order is construct, parse, Validate,
 * Run, because Run indexes those lists on the strength of the earlier checks.
 */
#include "FillCommand.h"

#include "LatticeFile.h"
#include "OptionChecks.h"
#include "StageProgress.h"
#include "UnitCell.h"

#include <cmath>
#include <iostream>
#include <sstream>

FillCommand::FillCommand(CLI::App& app) {
  Command = app.add_subcommand(
      "fill", "Fill a solid (STL or 3MF) with a joined lattice trimmed at its surface.");
  Command
      ->add_option("solid", Options.Solid, "Closed triangle mesh: .stl (binary or ASCII) or .3mf")
      ->required();
  Command->add_option("-o,--output", Options.Output, "Lattice file to write")->required();
  Command
      ->add_option(
          "-c,--cell", Options.Cell,
          "Unit cell: " +
              [] {
                // The names are joined from the library's own list, so a cell added there shows up
                // in the help by itself.
                std::string names;
                for (const std::string& name : LatticeDesign::UnitCell::BuiltInNames()) {
                  names += (names.empty() ? "" : ", ") + name;
                }
                return names;
              }())
      ->capture_default_str();
  Command->add_option("--cell-file", Options.CellFile,
                      "Unit cell read from a JSON file (instead of --cell)");
  // The range 1 to 3 also admits two values, which Validate refuses. default_str only sets the
  // text shown in the help; the value used without the option is the member's initial 1.0.
  Command->add_option("-s,--cell-size", CellSize, "Cell edge along x, y and z (one for all three)")
      ->expected(1, 3)
      ->check(OptionChecks::PositiveFinite())
      ->default_str("1");
  Command->add_option("--origin", Origin, "A cell corner of the lattice lies here (X Y Z)")
      ->expected(3)
      ->check(OptionChecks::Finite())
      ->default_str("0 0 0");
  Command
      ->add_option("--rotation", Rotation,
                   "The lattice's turn about x, then y, then z, in degrees (RX RY RZ)")
      ->expected(3)
      ->check(OptionChecks::Finite())
      ->default_str("0 0 0");
  // Adds the radius and grade options to this command; Validate checks how they combine through
  // CheckGrade.
  OptionChecks::AddRadii(*Command, Options.Radii,
                         "Radius of every beam end as an expression of x, y, z and d, the depth "
                         "below the solid's surface (e.g. \"0.05 + 0.02 * d\")");
  Command->add_option("--min-length", Options.MinLength, "Leave out beam pieces shorter than this")
      ->check(OptionChecks::NonNegativeFinite());
  Command
      ->add_option("--min-stub", Options.MinStub,
                   "Leave out beam stubs cut at the surface shorter than this (e.g. the voxel "
                   "the mesh is made at; default: keep them)")
      ->check(OptionChecks::NonNegativeFinite());
  Command->add_flag("--largest-part", Options.LargestPart,
                    "Keep only the largest connected part of the filled lattice");
}

void FillCommand::Validate() const {
  // Two sizes leave the third axis open, and Run would index past the end of the list.
  if (CellSize.size() == 2) {
    throw CLI::ValidationError("--cell-size takes one value or three");
  }
  // Cell holds a default, so its text cannot tell whether the user named a cell; the option's
  // count can.
  if (!Options.CellFile.empty() && Command->count("--cell") > 0) {
    throw CLI::ValidationError("--cell and --cell-file name the cell twice: give one");
  }
  OptionChecks::CheckGrade(*Command);
}

void FillCommand::Run(std::ostream& out) const {
  // Run is const, so the per-axis values go into a copy. One size serves all axes: {2} becomes 2,
  // 2, 2, while {1, 2, 3} is taken as it stands.
  LatticeJobs::FillOptions options = Options;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    options.CellSize[axis] = CellSize.size() == 1 ? CellSize[0] : CellSize[axis];
    options.Origin[axis] = Origin[axis];
    options.Rotation[axis] = Rotation[axis];
  }
  StageProgress progress("lattice fill");
  const LatticeJobs::FillReport report = LatticeJobs::RunFill(options, progress);
  LatticeFile::Warn(report.Warnings);
  // Beams counts what was kept, so the sum is the number of beams before parts were dropped. With
  // none at all the share is 0 instead of a division by zero.
  const double total = static_cast<double>(report.Beams + report.DroppedBeams);
  const double share = total > 0 ? static_cast<double>(report.DroppedBeams) / total : 0.0;
  // With 300 beams kept and 700 dropped the share is 0.7 and the warning says 30 %. A share of
  // exactly one half gives no warning.
  if (report.DroppedParts > 0 && share > 0.5) {
    std::cerr << "lattice: warning: the largest part kept holds only "
              << static_cast<int>(std::lround(100.0 * (1.0 - share)))
              << " % of the filled beams; the solid falls apart at this cell size\n";
  }
  // The warnings go to standard error, so out carries just the report.
  out << ReportText(report);
}

std::string FillCommand::ReportText(const LatticeJobs::FillReport& report) {
  std::ostringstream text;
  text << "wrote " << report.Output << ": " << report.Solid << " (" << report.Plan.Triangles
       << " triangles) filled with " << report.CellName << " cells over a box of "
       << report.Plan.BoxCells << ", " << report.Nodes << " nodes, " << report.Beams << " beams, "
       << report.Parts << (report.Parts == 1 ? " connected part" : " connected parts");
  if (report.DroppedParts > 0) {
    // The share is worked out as in Run, but stated for the dropped side: 900 beams kept and 100
    // dropped print "10 % of the beams". It appears whenever a part was dropped, however small.
    const double total = static_cast<double>(report.Beams + report.DroppedBeams);
    const double share = total > 0 ? static_cast<double>(report.DroppedBeams) / total : 0.0;
    text << "; --largest-part dropped " << report.DroppedParts
         << (report.DroppedParts == 1 ? " part of " : " parts of ") << report.DroppedNodes
         << " nodes and " << report.DroppedBeams << " beams ("
         << static_cast<int>(std::lround(100.0 * share)) << " % of the beams)";
  }
  text << "\n";
  // The one relative density: the lattice's solid (overlaps counted once) over the part's volume.
  std::ostringstream density;
  // A stream of its own confines the precision to the density line; six significant digits apply
  // to all three numbers on it.
  density.precision(6);
  density << "  relative density " << report.RelativeDensity << " of the part's volume "
          << report.Plan.PartVolume << " (solid volume " << report.SolidVolume << ")\n";
  return text.str() + density.str();
}
