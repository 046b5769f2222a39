#include "FillCommand.h"

#include "AvailableMemory.h"
#include "DesignError.h"
#include "FileNames.h"
#include "LatticeFile.h"
#include "LatticeFileBytes.h"
#include "LatticeMeasures.h"
#include "LatticeNBModel.h"
#include "MemoryCosts.h"
#include "MeshSolid.h"
#include "OptionChecks.h"
#include "ProgressReporter.h"
#include "RadiusExpression.h"
#include "SolidFiller.h"
#include "StlReader.h"
#include "ThreeMfReader.h"
#include "ToolError.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

namespace {

// A binary STL's bytes per triangle record (an ASCII STL takes about five times more).
constexpr std::uint64_t StlBytesPerTriangle = 50;

} // namespace

FillCommand::FillCommand(CLI::App& app) {
  Command = app.add_subcommand(
      "fill", "Fill a solid (STL or 3MF) with a joined lattice trimmed at its surface.");
  Command->add_option("solid", Solid, "Closed triangle mesh: .stl (binary or ASCII) or .3mf")
      ->required();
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
  RadiusOption = Command
                     ->add_option("-r,--radius", Radius,
                                  "Beam radius at the cell corners (default: 5% of the "
                                  "shortest cell edge)")
                     ->check(OptionChecks::PositiveFinite());
  InnerRadiusOption =
      Command
          ->add_option("--inner-radius", InnerRadius,
                       "Beam radius at the cell's other nodes (default: the radius)")
          ->check(OptionChecks::PositiveFinite());
  MinRadiusOption =
      Command->add_option("--min-radius", MinRadius, "Raise every thinner beam end to this radius")
          ->check(OptionChecks::PositiveFinite());
  Command->add_option("--grade", Grade,
                      "Radius of every beam end as an expression of x, y, z and d, the depth "
                      "below the solid's surface (e.g. \"0.05 + 0.02 * d\")");
  Command
      ->add_option("--grade-range", GradeRange,
                   "Smallest and largest radius the graded one is clamped to (default: 1% "
                   "and 50% of the shortest cell edge)")
      ->expected(2)
      ->check(OptionChecks::PositiveFinite());
  Command->add_option("--min-length", MinLength, "Leave out beam pieces shorter than this")
      ->check(OptionChecks::NonNegativeFinite());
  Command->add_flag("--largest-part", LargestPart,
                    "Keep only the largest connected part of the filled lattice");
}

void FillCommand::Validate() const {
  if (CellSize.size() == 2) {
    throw CLI::ValidationError("--cell-size takes one value or three");
  }
  if (!CellFile.empty() && Command->count("--cell") > 0) {
    throw CLI::ValidationError("--cell and --cell-file name the cell twice: give one");
  }
  OptionChecks::CheckGrade(*Command);
  if (Command->count("--grade") == 0 && !GradeRange.empty()) {
    throw CLI::ValidationError("--grade-range needs --grade");
  }
}

namespace {

// What keeping the largest part dropped, for the summary line (empty when nothing was), and a
// warning when the part kept holds less than half the filled beams.
std::string DroppedText(const LatticeDesign::SolidFiller::Filled& filled,
                        const LatticeNBModel& kept) {
  if (filled.DroppedParts == 0) {
    return "";
  }
  const double total = static_cast<double>(kept.NumBeams() + filled.DroppedBeams);
  const double share = total > 0 ? static_cast<double>(filled.DroppedBeams) / total : 0.0;
  std::ostringstream text;
  text << "; --largest-part dropped " << filled.DroppedParts
       << (filled.DroppedParts == 1 ? " part of " : " parts of ") << filled.DroppedNodes
       << " nodes and " << filled.DroppedBeams << " beams ("
       << static_cast<int>(std::lround(100.0 * share)) << " % of the beams)";
  if (share > 0.5) {
    std::cerr << "lattice: warning: the largest part kept holds only "
              << static_cast<int>(std::lround(100.0 * (1.0 - share)))
              << " % of the filled beams; the solid falls apart at this cell size\n";
  }
  return text.str();
}

} // namespace

void FillCommand::Run(std::ostream& out) const {
  using namespace LatticeDesign;
  FileNames::RefuseOutputOverInput(Output, {Solid, CellFile});
  FileNames::RefuseOtherFormat(Output);
  const LatticeDesign::UnitCell cell = CellFile.empty()
                                           ? LatticeDesign::UnitCell::BuiltIn(Cell)
                                           : LatticeDesign::UnitCell::FromFile(CellFile);
  const std::string extension = FileNames::LoweredExtension(Solid);
  // Refused with the figure before the reader allocates: an STL's bytes and at most one
  // triangle per binary record's worth of them, as the solid holds it; a 3MF package as its
  // census counts it (placements included), which it takes before lib3mf expands anything.
  // A file that cannot be opened is left to the reader, which says why.
  std::error_code unreadable;
  const std::uintmax_t size = std::filesystem::file_size(Solid, unreadable);
  const std::uint64_t fileBytes = unreadable ? 0 : static_cast<std::uint64_t>(size);
  if (!unreadable && extension != "3mf") {
    LatticeMemory::Require(
        LatticeMemory::Plus(fileBytes, LatticeMemory::Times(fileBytes / StlBytesPerTriangle,
                                                            LatticeMemory::BytesPerTriangle)),
        "reading " + Solid);
  }
  TriangleMesh mesh;
  if (extension == "stl") {
    mesh = StlReader::ReadFile(Solid);
  } else if (extension == "3mf") {
    LatticeProgress::Interrupter quiet;
    mesh = LatticeThreeMf::ReadSolid(Solid, quiet, [](const std::string& warning) {
      std::cerr << "lattice: warning: " << warning << '\n';
    });
  } else {
    throw ToolError(Solid + ": a solid is read from .stl or .3mf files, not ." + extension);
  }
  const MeshSolid solid(mesh, Solid);
  const double volume = mesh.EnclosedVolume();
  const std::size_t triangles = mesh.Triangles().size();
  mesh = TriangleMesh();

  FillSettings settings;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    settings.CellSize[axis] = CellSize.size() == 1 ? CellSize[0] : CellSize[axis];
    settings.Origin[axis] = Origin[axis];
    settings.RotationDegrees[axis] = Rotation[axis];
  }
  const double shortest =
      std::min({settings.CellSize[0], settings.CellSize[1], settings.CellSize[2]});
  settings.CornerRadius = RadiusOption->count() > 0 ? Radius : 0.05 * shortest;
  settings.InnerRadius = InnerRadiusOption->count() > 0 ? InnerRadius : settings.CornerRadius;
  if (MinRadiusOption->count() > 0) {
    settings.MinRadius = MinRadius;
  }
  settings.MinLength = MinLength;
  settings.LargestPartOnly = LargestPart;
  std::optional<RadiusExpression> grade;
  if (!Grade.empty()) {
    grade.emplace(Grade, GradeRange.empty() ? 0.01 * shortest : GradeRange[0],
                  GradeRange.empty() ? 0.5 * shortest : GradeRange[1]);
    settings.NodeRadius = grade->Bind([&solid](double x, double y, double z) {
      return solid.Distance({x, y, z});
    });
  }

  const SolidFiller::Estimate plan = SolidFiller::Plan(cell, solid, volume, settings);
  LatticeMemory::Require(LatticeMemory::Plus(plan.Bytes + solid.MemoryBytes(),
                                             LatticeJobs::SaveBytes(plan.Nodes, plan.Beams)),
                         "filling " + Solid);
  std::unique_ptr<LatticeNBModel> lattice;
  std::string dropped;
  {
    // In millionths: the reporter looks at the clock every 16384 steps, so a total of a
    // thousand would show nothing before the end.
    constexpr std::uint64_t Steps = 1000000;
    ProgressReporter progress("filling " + Solid, Steps);
    std::uint64_t shown = 0;
    SolidFiller::Filled filled = SolidFiller::FillReporting(
        cell, solid, settings, [&progress, &shown](std::uint64_t done, std::uint64_t total) {
          const std::uint64_t now = static_cast<std::uint64_t>(static_cast<double>(done) /
                                                               static_cast<double>(total) * Steps);
          progress.Advance(now - shown);
          shown = now;
        });
    progress.Finish();
    lattice = std::move(filled.Lattice);
    dropped = DroppedText(filled, *lattice);
  }
  LatticeFile::Save(*lattice, Output);
  out << "wrote " << Output << ": " << Solid << " (" << triangles << " triangles) filled with "
      << cell.Name() << " cells over a box of " << plan.BoxCells << ", " << lattice->NumNodes()
      << " nodes, " << lattice->NumBeams() << " beams, " << lattice->GetNbConnectedComponents()
      << (lattice->GetNbConnectedComponents() == 1 ? " connected part" : " connected parts")
      << dropped << "\n";
  // The one relative density: the lattice's solid (overlaps counted once) over the part's volume.
  const LatticeDesign::LatticeMeasures measures =
      LatticeDesign::LatticeMeasures::Of(*lattice, volume);
  std::ostringstream density;
  density.precision(6);
  density << "  relative density " << measures.RelativeDensity << " of the part's volume " << volume
          << " (solid volume " << measures.SolidVolume << ")\n";
  out << density.str();
}
