/*
 * Plans and builds a block of repeated unit cells, either joined into one model or held as one
 * pattern with a stamped copy per cell. Planning checks the options and works out nodes, beams and
 * bytes without building anything. Building starts from that plan, requires its memory, then
 * resolves the cell a second time and generates the lattice. Running also saves the result, so it
 * counts the bytes of the save before any work begins. Design errors leave here as job errors.
 */
#include "GenerateJob.h"

#include "AvailableMemory.h"
#include "BlockGeneration.h"
#include "DesignError.h"
#include "JobError.h"
#include "JobStage.h"
#include "LatticeFileBytes.h"
#include "LatticeFileJob.h"
#include "LatticePatternNBModel.h"
#include "MemoryCosts.h"
#include "PathNames.h"
#include "RadiusDefaults.h"
#include "RadiusExpression.h"
#include "UnitCell.h"

#include <cmath>
#include <optional>

namespace {

// Stamped node ids run from 1 up to the node count, and a model holds at most 2^31 - 1 nodes.
constexpr std::uint64_t NodeIdLimit = 2147483646u;
// The largest 32-bit unsigned value; StampedPlan refuses a block whose stamped beams would number
// more.
constexpr std::uint64_t BeamIdLimit = 4294967295u;

using LatticeJobs::GenerateOptions;

// The wording shared by the plans and the joined stage name, such as "4 x 4 x 2 NAME cells".
std::string BlockText(const GenerateOptions& options, const LatticeDesign::UnitCell& cell) {
  return std::to_string(options.Cells[0]) + " x " + std::to_string(options.Cells[1]) + " x " +
         std::to_string(options.Cells[2]) + " " + cell.Name() + " cells";
}

// NodeRadius is left unset here: only Joined adds it, when there is a grade. The counting and
// checking calls therefore work on settings without the grading function.
LatticeDesign::BlockSettings BlockOf(const GenerateOptions& options) {
  LatticeDesign::BlockSettings block;
  for (int axis = 0; axis < 3; ++axis) {
    block.Cells[axis] = options.Cells[static_cast<std::size_t>(axis)];
    block.CellSize[axis] = options.CellSize[static_cast<std::size_t>(axis)];
    block.Origin[axis] = options.Origin[static_cast<std::size_t>(axis)];
  }
  block.CornerRadius = LatticeJobs::RadiusDefaults::Corner(options.Radii, options.CellSize);
  block.InnerRadius = LatticeJobs::RadiusDefaults::Inner(options.Radii, options.CellSize);
  block.MinRadius = options.Radii.MinRadius;
  return block;
}

// A cell file wins over the built-in name. Both callers run this inside their DesignError
// handlers, so a failure to resolve the cell reaches the host as a JobError.
LatticeDesign::UnitCell CellOf(const GenerateOptions& options) {
  return options.CellFile.empty() ? LatticeDesign::UnitCell::BuiltIn(options.Cell)
                                  : LatticeDesign::UnitCell::FromFile(options.CellFile);
}

// The grading rule of both jobs that grade: the grade sets every radius.
void CheckGrade(const GenerateOptions& options) {
  if (options.Radii.Grade.empty()) {
    return;
  }
  if (options.Stamp) {
    throw LatticeJobs::JobError("a stamped block takes no grade: its cells are copies of one");
  }
  if (options.Radii.Radius || options.Radii.InnerRadius) {
    throw LatticeJobs::JobError(
        "the grade sets every radius: give neither a radius nor an inner radius with it");
  }
}

// Takes its figures from CountBlock, so no model is made. The same BlockOf settings feed Joined,
// which keeps the count and the build in step.
LatticeJobs::GeneratePlan JoinedPlan(const GenerateOptions& options,
                                     const LatticeDesign::UnitCell& cell) {
  const LatticeDesign::BlockCounts counts = LatticeDesign::CountBlock(cell, BlockOf(options));
  LatticeJobs::GeneratePlan plan;
  plan.Block = BlockText(options, cell) + " (" + std::to_string(counts.Nodes) + " nodes, " +
               std::to_string(counts.Beams) + " beams)";
  plan.CellName = cell.Name();
  plan.Nodes = counts.Nodes;
  plan.Beams = counts.Beams;
  // The generator's scratch memory is added to the finished model, since both count towards what
  // the build needs.
  plan.BuildBytes = LatticeMemory::ModelBytes(counts.Nodes, counts.Beams) + counts.ScratchBytes;
  plan.SaveBytes = LatticeJobs::SaveBytes(counts.Nodes, counts.Beams);
  return plan;
}

std::unique_ptr<LatticeNBModel> Joined(const GenerateOptions& options,
                                       const LatticeDesign::UnitCell& cell,
                                       LatticeProgress::Interrupter& progress) {
  LatticeDesign::BlockSettings block = BlockOf(options);
  // Declared outside the condition so that the expression lives until GenerateBlock returns, as
  // the function bound from it is used during the generation.
  std::optional<LatticeDesign::RadiusExpression> grade;
  if (!options.Radii.Grade.empty()) {
    grade.emplace(options.Radii.Grade,
                  LatticeJobs::RadiusDefaults::GradeMin(options.Radii, options.CellSize),
                  LatticeJobs::RadiusDefaults::GradeMax(options.Radii, options.CellSize));
    block.NodeRadius = grade->Bind();
  }
  // The stage starts after the grade is parsed, so a bad expression fails without a stage having
  // been opened.
  LatticeJobs::JobStage stage(progress, "building " + BlockText(options, cell));
  return LatticeDesign::GenerateBlock(cell, block, progress);
}

// Counts the pattern once on top of its copies. For 2 x 3 x 4 cells of 8 nodes and 12 beams, cells
// is 24, the text names 192 nodes and 288 beams, and the plan holds 25 * 8 = 200 nodes and 25 * 12
// = 300 beams.
LatticeJobs::GeneratePlan StampedPlan(const GenerateOptions& settings,
                                      const LatticeDesign::UnitCell& cell) {
  // The joined block's checks cover the settings; the stamps' own counts are checked here.
  LatticeDesign::CheckBlock(cell, BlockOf(settings));
  // The first factor is widened so that the product is taken in 64 bits: 2000 x 2000 x 2000 cells
  // make 8000000000, which 32 bits cannot hold.
  const std::uint64_t cells =
      std::uint64_t{settings.Cells[0]} * settings.Cells[1] * settings.Cells[2];
  const std::uint64_t cellNodes = cell.Nodes().size();
  const std::uint64_t cellBeams = cell.Beams().size();
  // Dividing the limit avoids a product that could overflow, and the tests against zero keep a
  // cell without nodes or beams from dividing by zero. With 8 nodes a cell, NodeIdLimit / 8 is
  // 268435455, so that many cells pass and one more is refused.
  if ((cellNodes > 0 && cells > NodeIdLimit / cellNodes) ||
      (cellBeams > 0 && cells > BeamIdLimit / cellBeams)) {
    throw LatticeJobs::JobError("too many cells: " + std::to_string(cells) + " " + cell.Name() +
                                " cells need more than " + std::to_string(NodeIdLimit) +
                                " node ids");
  }
  // The stamped copies and the pattern itself, in the model and in the file.
  const std::uint64_t nodes = (cells + 1) * cellNodes;
  const std::uint64_t beams = (cells + 1) * cellBeams;
  LatticeJobs::GeneratePlan plan;
  // The text gives the copies alone, while the plan's Nodes and Beams also include the pattern.
  plan.Block = BlockText(settings, cell) + " stamped (" + std::to_string(cells * cellNodes) +
               " nodes, " + std::to_string(cells * cellBeams) + " beams)";
  plan.CellName = cell.Name();
  plan.Nodes = nodes;
  plan.Beams = beams;
  plan.BuildBytes = LatticeMemory::ModelBytes(nodes, beams);
  plan.SaveBytes = LatticeJobs::SaveBytes(nodes, beams);
  return plan;
}

// Fills the pattern with one cell placed at zero, then adds one offset per cell of the block.
// Nodes on the faces between neighbouring cells are not merged, which is why StampedPlan
// multiplies the cell's full counts.
std::unique_ptr<LatticeNBModel> Stamped(const GenerateOptions& settings,
                                        const LatticeDesign::UnitCell& cell,
                                        LatticeProgress::Interrupter& progress) {
  const std::uint64_t cells =
      std::uint64_t{settings.Cells[0]} * settings.Cells[1] * settings.Cells[2];
  const double cornerRadius =
      LatticeJobs::RadiusDefaults::Corner(settings.Radii, settings.CellSize);
  const double innerRadius = LatticeJobs::RadiusDefaults::Inner(settings.Radii, settings.CellSize);
  auto lattice = std::make_unique<LatticePatternNBModel>();
  LatticeNBModel& pattern = lattice->GetPattern();
  // Node positions are counted in steps of the cell's denominator. As a double it keeps the
  // division from truncating: step 1 of 2 in a cell of size 5 lands at 2.5.
  const double steps = cell.Denominator();
  // Ids follow the order of cell.Nodes(), so a beam's Start and End serve both as node ids in the
  // pattern and as indexes in radiusOf.
  std::uint32_t id = 0;
  for (const LatticeDesign::UnitCell::Node& node : cell.Nodes()) {
    pattern.AddNode(node.Position[0] / steps * settings.CellSize[0],
                    node.Position[1] / steps * settings.CellSize[1],
                    node.Position[2] / steps * settings.CellSize[2], id++);
  }
  // A node's own radius comes first; only a node without one falls back to the corner or inner
  // radius.
  const auto radiusOf = [&](std::uint32_t node) {
    const auto& own = cell.Nodes()[node].Radius;
    return own ? *own : (cell.IsCorner(node) ? cornerRadius : innerRadius);
  };
  id = 0;
  for (const LatticeDesign::UnitCell::Beam& beam : cell.Beams()) {
    pattern.AddBeam(beam.Start, beam.End, id++, radiusOf(beam.Start), radiusOf(beam.End));
  }
  if (settings.Radii.MinRadius) {
    pattern.SetMinRadius(*settings.Radii.MinRadius);
  }
  LatticeJobs::JobStage stage(progress, "stamping " + std::to_string(cells) + " cells");
  for (std::uint32_t k = 0; k < settings.Cells[2]; ++k) {
    // Called once per layer in Z, not per cell: a 10 x 10 x 5 block makes five calls, each ahead
    // of 100 stamps.
    progress.checkSteps(k, settings.Cells[2]);
    for (std::uint32_t j = 0; j < settings.Cells[1]; ++j) {
      for (std::uint32_t i = 0; i < settings.Cells[0]; ++i) {
        // Each offset is computed from its index rather than by repeated adding, so rounding does
        // not build up along the block. With origin 1 and cell size 5, i = 3 gives 16.
        lattice->AddPattern(settings.Origin[0] + i * settings.CellSize[0],
                            settings.Origin[1] + j * settings.CellSize[1],
                            settings.Origin[2] + k * settings.CellSize[2]);
      }
    }
  }
  if (settings.Radii.MinRadius) {
    lattice->SetMinRadius(*settings.Radii.MinRadius);
  }
  return lattice;
}

} // namespace

namespace LatticeJobs {

// Contradicting grade options are refused before the cell file is read. No model is built, so a
// host can call this for the figures alone.
GeneratePlan PlanGenerate(const GenerateOptions& options) {
  try {
    CheckGrade(options);
    const LatticeDesign::UnitCell cell = CellOf(options);
    if (!options.Radii.Grade.empty()) {
      // Parsed here, so that a bad expression is named before any figure.
      const LatticeDesign::RadiusExpression grade(
          options.Radii.Grade, RadiusDefaults::GradeMin(options.Radii, options.CellSize),
          RadiusDefaults::GradeMax(options.Radii, options.CellSize));
    }
    return options.Stamp ? StampedPlan(options, cell) : JoinedPlan(options, cell);
  } catch (const LatticeDesign::DesignError& error) {
    throw JobError(error.what());
  }
}

namespace {

// The flag save only decides whether the bytes of saving are required too; the saving itself is
// left to RunGenerate. PlanGenerate stands outside the try because it already converts its design
// errors.
GeneratedLattice Build(const GenerateOptions& options, LatticeProgress::Interrupter& progress,
                       bool save) {
  const GeneratePlan plan = PlanGenerate(options);
  // Must come before the lattice is generated, so that a block too large for memory is refused by
  // name instead of failing halfway.
  LatticeMemory::Require(
      save ? LatticeMemory::Plus(plan.BuildBytes, plan.SaveBytes) : plan.BuildBytes, plan.Block);
  GeneratedLattice generated;
  try {
    const LatticeDesign::UnitCell cell = CellOf(options);
    generated.Lattice =
        options.Stamp ? Stamped(options, cell, progress) : Joined(options, cell, progress);
  } catch (const LatticeDesign::DesignError& error) {
    throw JobError(error.what());
  }
  GenerateReport& report = generated.Report;
  report.Cells = options.Cells;
  report.CellName = plan.CellName;
  report.Stamped = options.Stamp;
  // Read from the lattice as built, not from the plan, whose stamped figures include the pattern.
  report.Nodes = generated.Lattice->NumNodes();
  report.Beams = generated.Lattice->NumBeams();
  return generated;
}

} // namespace

GeneratedLattice BuildGenerate(const GenerateOptions& options,
                               LatticeProgress::Interrupter& progress) {
  return Build(options, progress, false);
}

GenerateReport RunGenerate(const GenerateOptions& options, LatticeProgress::Interrupter& progress) {
  // Both checks on the output path come first, so a refused path costs no planning or building.
  PathNames::RefuseOutputOverInput(options.Output, {options.CellFile});
  PathNames::RefuseOtherFormat(options.Output);
  GeneratedLattice generated = Build(options, progress, true);
  SaveLattice(*generated.Lattice, options.Output, progress);
  generated.Report.Output = options.Output;
  return generated.Report;
}

} // namespace LatticeJobs
