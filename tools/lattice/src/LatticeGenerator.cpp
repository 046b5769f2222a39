/*
 * Turns generator settings into a lattice, by one of two routes. Generate resolves the unit cell,
 * then either has the library join the cells into one lattice or fills a pattern from the cell and
 * stamps it once per cell. Both routes check the settings and estimate memory for building and
 * saving before they create a model, so a block that is too large fails early. Design errors from
 * the library leave as ToolError.
 */
#include "LatticeGenerator.h"

#include "AvailableMemory.h"
#include "DesignError.h"
#include "JoinedLatticeGenerator.h"
#include "LatticeFile.h"
#include "LatticeFileBytes.h"
#include "LatticeNBModel.h"
#include "LatticePatternNBModel.h"
#include "MemoryCosts.h"
#include "ProgressReporter.h"
#include "RadiusExpression.h"
#include "ToolError.h"
#include "UnitCell.h"

#include <cmath>

namespace {

// Stamped node ids run from 1 up to the node count, and a model holds at most 2^31 - 1 nodes.
constexpr std::uint64_t NodeIdLimit = 2147483646u;
constexpr std::uint64_t BeamIdLimit = 4294967295u;

// Names the block in progress and memory messages, as in "2 x 3 x 4 bcc cells" for a cell named
// bcc.
std::string BlockText(const GeneratorSettings& settings, const LatticeDesign::UnitCell& cell) {
  return std::to_string(settings.Cells[0]) + " x " + std::to_string(settings.Cells[1]) + " x " +
         std::to_string(settings.Cells[2]) + " " + cell.Name() + " cells";
}

// Carries over everything but the grade, which Joined adds itself.
LatticeDesign::BlockSettings BlockOf(const GeneratorSettings& settings) {
  LatticeDesign::BlockSettings block;
  for (int axis = 0; axis < 3; ++axis) {
    block.Cells[axis] = settings.Cells[axis];
    block.CellSize[axis] = settings.CellSize[axis];
  }
  block.CornerRadius = settings.CornerRadius;
  block.InnerRadius = settings.InnerRadius;
  block.MinRadius = settings.MinRadius;
  return block;
}

// Counts the joined block first, so that memory can be checked against its real node and beam
// numbers before Generate runs.
std::unique_ptr<LatticeNBModel> Joined(const GeneratorSettings& settings,
                                       const LatticeDesign::UnitCell& cell) {
  LatticeDesign::BlockSettings block = BlockOf(settings);
  // Declared outside the branch so that the expression is still alive while block.NodeRadius, made
  // from it, is in use.
  std::optional<LatticeDesign::RadiusExpression> grade;
  if (!settings.Grade.empty()) {
    grade.emplace(settings.Grade, settings.GradeMin, settings.GradeMax);
    block.NodeRadius = grade->Bind();
  }
  const LatticeDesign::JoinedLatticeGenerator::Counts counts =
      LatticeDesign::JoinedLatticeGenerator::Count(cell, block);
  LatticeMemory::Require(LatticeMemory::Plus(LatticeMemory::ModelBytes(counts.Nodes, counts.Beams) +
                                                 counts.ScratchBytes,
                                             LatticeJobs::SaveBytes(counts.Nodes, counts.Beams)),
                         BlockText(settings, cell) + " (" + std::to_string(counts.Nodes) +
                             " nodes, " + std::to_string(counts.Beams) + " beams)");
  // The library counts layers of cells; the reporter shows them as cells.
  const std::uint64_t cells =
      std::uint64_t{settings.Cells[0]} * settings.Cells[1] * settings.Cells[2];
  ProgressReporter progress("building " + BlockText(settings, cell), cells);
  std::uint64_t shown = 0;
  auto lattice = LatticeDesign::JoinedLatticeGenerator::Generate(
      cell, block, [&](std::uint64_t done, std::uint64_t total) {
        // The library reports a running total but Advance takes an increment, so shown remembers
        // what was passed on. With 1000 cells in 10 layers, done = 3 gives 300, and after 200
        // shown it advances by 100. Working in double keeps cells * done from overflowing an
        // integer.
        const auto reached = static_cast<std::uint64_t>(static_cast<double>(cells) * done / total);
        progress.Advance(reached - shown);
        shown = reached;
      });
  progress.Finish();
  return lattice;
}

// Builds the cell once as the pattern, then adds a copy at each cell's offset. Neighbouring copies
// keep their own nodes, even where these coincide.
std::unique_ptr<LatticeNBModel> Stamped(const GeneratorSettings& settings,
                                        const LatticeDesign::UnitCell& cell) {
  // The joined block's checks cover the settings; the stamps' own counts are checked here.
  LatticeDesign::JoinedLatticeGenerator::Check(cell, BlockOf(settings));
  const std::uint64_t cells =
      std::uint64_t{settings.Cells[0]} * settings.Cells[1] * settings.Cells[2];
  const std::uint64_t cellNodes = cell.Nodes().size();
  const std::uint64_t cellBeams = cell.Beams().size();
  // Dividing the limit avoids overflow in cells * cellNodes: a cell of 9 nodes allows 238609294
  // cells. The tests for zero keep a cell without nodes or beams from dividing by zero.
  if ((cellNodes > 0 && cells > NodeIdLimit / cellNodes) ||
      (cellBeams > 0 && cells > BeamIdLimit / cellBeams)) {
    throw ToolError("too many cells: " + std::to_string(cells) + " " + cell.Name() +
                    " cells need more than " + std::to_string(NodeIdLimit) + " node ids");
  }
  // The stamped copies and the pattern itself, in the model and in the file.
  const std::uint64_t nodes = (cells + 1) * cellNodes;
  const std::uint64_t beams = (cells + 1) * cellBeams;
  // The estimate includes the pattern but the message counts the stamps alone: 1000 cells of 9
  // nodes are estimated as 9009 nodes and reported as 9000.
  LatticeMemory::Require(LatticeMemory::Plus(LatticeMemory::ModelBytes(nodes, beams),
                                             LatticeJobs::SaveBytes(nodes, beams)),
                         BlockText(settings, cell) + " stamped (" +
                             std::to_string(cells * cellNodes) + " nodes, " +
                             std::to_string(cells * cellBeams) + " beams)");

  auto lattice = std::make_unique<LatticePatternNBModel>();
  LatticeNBModel& pattern = lattice->GetPattern();
  // A double, so that the divisions below keep their fractions: position 1 of 2 steps in a cell of
  // size 3.0 lies at 1.5.
  const double steps = cell.Denominator();
  // Ids follow the order of cell.Nodes() from 0, so a beam's Start and End, which index that list,
  // serve directly as node ids.
  std::uint32_t id = 0;
  for (const LatticeDesign::UnitCell::Node& node : cell.Nodes()) {
    pattern.AddNode(node.Position[0] / steps * settings.CellSize[0],
                    node.Position[1] / steps * settings.CellSize[1],
                    node.Position[2] / steps * settings.CellSize[2], id++);
  }
  // A node's own radius wins; otherwise its place in the cell decides between the corner and the
  // inner radius.
  const auto radiusOf = [&](std::uint32_t node) {
    const auto& own = cell.Nodes()[node].Radius;
    return own ? *own : (cell.IsCorner(node) ? settings.CornerRadius : settings.InnerRadius);
  };
  id = 0;
  for (const LatticeDesign::UnitCell::Beam& beam : cell.Beams()) {
    pattern.AddBeam(beam.Start, beam.End, id++, radiusOf(beam.Start), radiusOf(beam.End));
  }
  // The pattern and the stamped lattice each need the minimum: the pattern gets it before
  // stamping, the lattice once all stamps are in.
  if (settings.MinRadius) {
    pattern.SetMinRadius(*settings.MinRadius);
  }
  ProgressReporter progress("stamping " + std::to_string(cells) + " cells", cells);
  // x runs fastest, then y, then z. Each offset is a fresh product, not a running sum, so rounding
  // errors do not build up across the block.
  for (std::uint32_t k = 0; k < settings.Cells[2]; ++k) {
    for (std::uint32_t j = 0; j < settings.Cells[1]; ++j) {
      for (std::uint32_t i = 0; i < settings.Cells[0]; ++i) {
        lattice->AddPattern(i * settings.CellSize[0], j * settings.CellSize[1],
                            k * settings.CellSize[2]);
        progress.Advance();
      }
    }
  }
  if (settings.MinRadius) {
    lattice->SetMinRadius(*settings.MinRadius);
  }
  progress.Finish();
  return lattice;
}

} // namespace

// A cell file takes precedence: CellName is used only when CellFile is empty.
LatticeDesign::UnitCell LatticeGenerator::CellOf(const GeneratorSettings& settings) {
  try {
    return settings.CellFile.empty() ? LatticeDesign::UnitCell::BuiltIn(settings.CellName)
                                     : LatticeDesign::UnitCell::FromFile(settings.CellFile);
  } catch (const LatticeDesign::DesignError& error) {
    throw ToolError(error.what());
  }
}

std::unique_ptr<LatticeNBModel> LatticeGenerator::Generate(const GeneratorSettings& settings) {
  // Outside the try block because CellOf translates its own design errors.
  const LatticeDesign::UnitCell cell = CellOf(settings);
  try {
    return settings.Stamp ? Stamped(settings, cell) : Joined(settings, cell);
  } catch (const LatticeDesign::DesignError& error) {
    throw ToolError(error.what());
  }
}
