#include "FillJob.h"

#include "AvailableMemory.h"
#include "DesignError.h"
#include "JobError.h"
#include "JobStage.h"
#include "LatticeFileBytes.h"
#include "LatticeFileJob.h"
#include "LatticeMeasures.h"
#include "MemoryCosts.h"
#include "MeshSolid.h"
#include "PathNames.h"
#include "RadiusDefaults.h"
#include "RadiusExpression.h"
#include "SolidFile.h"
#include "SolidFilling.h"
#include "StlReading.h"
#include "UnitCell.h"

#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

namespace {

using LatticeJobs::FillOptions;

// A binary STL's bytes per triangle record (an ASCII STL takes about five times more).
constexpr std::uint64_t StlBytesPerTriangle = 50;

// The solid of a fill and what the summary says of it: read here (and then owned) or held by
// the host.
struct ReadSolid {
  std::unique_ptr<LatticeDesign::MeshSolid> Owned;
  const LatticeDesign::MeshSolid* Solid = nullptr;
  double Volume = 0.0;
  std::uint64_t Triangles = 0;
  std::vector<std::string> Warnings;
};

// Reads the solid, refused with the figure before the reader allocates: an STL's bytes and at
// most one triangle per binary record's worth of them, as the solid holds it; a 3MF package as
// the 3MF reader counts and bounds it before expanding anything. A file that cannot be opened is
// left to the reader, which says why.
ReadSolid ReadSolidOf(const std::string& path) {
  const std::string extension = LatticeJobs::PathNames::LoweredExtension(path);
  std::error_code unreadable;
  const std::uintmax_t size = std::filesystem::file_size(path, unreadable);
  const std::uint64_t fileBytes = unreadable ? 0 : static_cast<std::uint64_t>(size);
  if (!unreadable && extension == "stl") {
    LatticeMemory::Require(
        LatticeMemory::Plus(fileBytes, LatticeMemory::Times(fileBytes / StlBytesPerTriangle,
                                                            LatticeMemory::BytesPerTriangle)),
        "reading " + path);
  }
  LatticeDesign::TriangleMesh mesh;
  std::vector<std::string> warnings;
  if (extension == "stl") {
    mesh = LatticeDesign::ReadStl(path);
  } else if (extension == "3mf") {
    mesh = LatticeJobs::ReadSolidFile(
        path, "solid", [&warnings](const std::string& line) { warnings.push_back(line); });
  } else {
    throw LatticeJobs::JobError(path + ": a solid is read from .stl or .3mf files, not ." +
                                extension);
  }
  ReadSolid read;
  read.Owned = std::make_unique<LatticeDesign::MeshSolid>(mesh, path);
  read.Solid = read.Owned.get();
  read.Volume = mesh.EnclosedVolume();
  read.Triangles = mesh.Triangles().size();
  read.Warnings = std::move(warnings);
  return read;
}

// The solid the host holds, else the one of the options' file.
ReadSolid SolidOf(const FillOptions& options, const LatticeJobs::FillInputs& held) {
  if (held.Solid == nullptr) {
    return ReadSolidOf(options.Solid);
  }
  ReadSolid read;
  read.Solid = held.Solid;
  read.Volume = held.SolidVolume;
  read.Triangles = held.Solid->TriangleCount();
  return read;
}

// The cell the host holds, else the options' built-in cell or cell file.
LatticeDesign::UnitCell CellOf(const FillOptions& options, const LatticeJobs::FillInputs& held) {
  if (held.Cell != nullptr) {
    return *held.Cell;
  }
  return options.CellFile.empty() ? LatticeDesign::UnitCell::BuiltIn(options.Cell)
                                  : LatticeDesign::UnitCell::FromFile(options.CellFile);
}

// The library's settings for options; a grade binds to the solid's depth and is kept in grade.
LatticeDesign::FillSettings SettingsOf(const FillOptions& options,
                                       const LatticeDesign::MeshSolid& solid,
                                       std::optional<LatticeDesign::RadiusExpression>& grade) {
  using namespace LatticeJobs;
  if (!options.Radii.Grade.empty() && (options.Radii.Radius || options.Radii.InnerRadius)) {
    throw JobError(
        "the grade sets every radius: give neither a radius nor an inner radius with it");
  }
  LatticeDesign::FillSettings settings;
  settings.CellSize = options.CellSize;
  settings.Origin = options.Origin;
  settings.RotationDegrees = options.Rotation;
  settings.CornerRadius = RadiusDefaults::Corner(options.Radii, options.CellSize);
  settings.InnerRadius = RadiusDefaults::Inner(options.Radii, options.CellSize);
  settings.MinRadius = options.Radii.MinRadius;
  settings.MinLength = options.MinLength;
  if (!(options.MinStub >= 0.0) || !std::isfinite(options.MinStub)) {
    throw JobError("min_stub must be a finite length of at least 0");
  }
  settings.MinStubLength = options.MinStub;
  settings.LargestPartOnly = options.LargestPart;
  if (!options.Radii.Grade.empty()) {
    grade.emplace(options.Radii.Grade, RadiusDefaults::GradeMin(options.Radii, options.CellSize),
                  RadiusDefaults::GradeMax(options.Radii, options.CellSize));
    settings.NodeRadius = grade->Bind([&solid](double x, double y, double z) {
      return solid.Distance({x, y, z});
    });
  }
  return settings;
}

// The plan of filling the solid read.
LatticeJobs::FillPlan PlanOf(const LatticeDesign::UnitCell& cell, const ReadSolid& read,
                             const LatticeDesign::FillSettings& settings) {
  const LatticeDesign::FillEstimate estimate =
      LatticeDesign::PlanFill(cell, *read.Solid, read.Volume, settings);
  LatticeJobs::FillPlan plan;
  plan.Triangles = read.Triangles;
  plan.PartVolume = read.Volume;
  plan.BoxCells = estimate.BoxCells;
  plan.Nodes = estimate.Nodes;
  plan.Beams = estimate.Beams;
  plan.FillBytes = estimate.Bytes + read.Solid->MemoryBytes();
  plan.SaveBytes = LatticeJobs::SaveBytes(estimate.Nodes, estimate.Beams);
  return plan;
}

LatticeJobs::FilledLattice Fill(const FillOptions& options, const LatticeJobs::FillInputs& held,
                                LatticeProgress::Interrupter& progress, bool save) {
  using namespace LatticeJobs;
  try {
    const LatticeDesign::UnitCell cell = CellOf(options, held);
    const ReadSolid read = SolidOf(options, held);
    std::optional<LatticeDesign::RadiusExpression> grade;
    const LatticeDesign::FillSettings settings = SettingsOf(options, *read.Solid, grade);
    const FillPlan plan = PlanOf(cell, read, settings);
    LatticeMemory::Require(save ? LatticeMemory::Plus(plan.FillBytes, plan.SaveBytes)
                                : plan.FillBytes,
                           "filling " + options.Solid);
    FilledLattice result;
    LatticeDesign::FilledSolid filled;
    {
      JobStage stage(progress, "filling " + options.Solid);
      filled = LatticeDesign::FillSolidReporting(cell, *read.Solid, settings, progress);
    }
    result.Lattice = std::move(filled.Lattice);
    FillReport& report = result.Report;
    report.Solid = options.Solid;
    report.Warnings = read.Warnings;
    report.CellName = cell.Name();
    report.Plan = plan;
    report.Nodes = result.Lattice->NumNodes();
    report.Beams = result.Lattice->NumBeams();
    report.Parts = static_cast<std::uint64_t>(result.Lattice->GetNbConnectedComponents());
    report.DroppedParts = filled.DroppedParts;
    report.DroppedNodes = filled.DroppedNodes;
    report.DroppedBeams = filled.DroppedBeams;
    return result;
  } catch (const LatticeDesign::DesignError& error) {
    throw JobError(error.what());
  }
}

// The one relative density: the lattice's solid (overlaps counted once) over the part's volume.
void Measure(LatticeJobs::FilledLattice& filled) {
  const LatticeDesign::LatticeMeasures measures =
      LatticeDesign::MeasureLattice(*filled.Lattice, filled.Report.Plan.PartVolume);
  filled.Report.SolidVolume = measures.SolidVolume;
  filled.Report.RelativeDensity = measures.RelativeDensity;
}

} // namespace

namespace LatticeJobs {

FillPlan PlanFill(const FillOptions& options) {
  return PlanFill(options, FillInputs{});
}

FillPlan PlanFill(const FillOptions& options, const FillInputs& held) {
  try {
    const LatticeDesign::UnitCell cell = CellOf(options, held);
    const ReadSolid read = SolidOf(options, held);
    std::optional<LatticeDesign::RadiusExpression> grade;
    return PlanOf(cell, read, SettingsOf(options, *read.Solid, grade));
  } catch (const LatticeDesign::DesignError& error) {
    throw JobError(error.what());
  }
}

FilledLattice BuildFill(const FillOptions& options, LatticeProgress::Interrupter& progress) {
  return BuildFill(options, FillInputs{}, progress);
}

FilledLattice BuildFill(const FillOptions& options, const FillInputs& held,
                        LatticeProgress::Interrupter& progress) {
  // A held solid is named in the stage, the messages and the report as its file would be.
  FillOptions named = options;
  if (held.Solid != nullptr) {
    named.Solid = held.SolidName;
  }
  FilledLattice filled = Fill(named, held, progress, false);
  Measure(filled);
  // The measure does not check; a stop asked for while it ran is honoured here.
  progress.check();
  return filled;
}

FillReport RunFill(const FillOptions& options, LatticeProgress::Interrupter& progress) {
  PathNames::RefuseOutputOverInput(options.Output, {options.Solid, options.CellFile});
  PathNames::RefuseOtherFormat(options.Output);
  FilledLattice filled = Fill(options, FillInputs{}, progress, true);
  // Measured before the save, so that a stop asked for while measuring leaves no file either.
  Measure(filled);
  SaveLattice(*filled.Lattice, options.Output, progress);
  filled.Report.Output = options.Output;
  return filled.Report;
}

} // namespace LatticeJobs
