/*
 * Fills a box of cells with copies of one unit cell and builds the node-and-beam model of the
 * result. The settings are validated and the totals counted first, so a block whose ids would not
 * fit is refused before a lattice is made. An enumeration of the block then hands its nodes and
 * beams to two callbacks, which add them to the model. Node positions stay whole numbers of steps
 * until the node callback turns them into coordinates. Both public generators take this path and
 * differ only in whether progress is reported.
 */
#include "BlockGeneration.h"

#include "DesignError.h"
#include "DesignProgress.h"
#include "JoinedCellEnumeration.h"
#include "LatticeNBModel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

namespace LatticeDesign {

namespace {

// Node ids are numbered from 0 by node, and a model holds at most 2^31 - 1 nodes; beam ids fill
// 32 bits.
constexpr std::uint64_t NodeLimit = 2147483646u;
constexpr std::uint64_t BeamLimit = 4294967295u;

// The negated comparison also catches NaN, for which value > 0 is false; infinity passes it and is
// stopped by the finiteness test.
void CheckPositive(const char* what, double value) {
  if (!(value > 0.0) || !std::isfinite(value)) {
    std::ostringstream text;
    text << what << " must be a positive number, not " << value;
    throw DesignError(text.str());
  }
}

} // namespace

// Runs the whole count for its exceptions and drops the totals. What a NodeRadius function returns
// is not tested here, only node by node during generation.
void CheckBlock(const UnitCell& cell, const BlockSettings& settings) {
  CountBlock(cell, settings);
}

BlockCounts CountBlock(const UnitCell& cell, const BlockSettings& settings) {
  for (std::uint32_t count : settings.Cells) {
    if (count == 0) {
      throw DesignError("cell counts must be at least 1");
    }
  }
  for (int axis = 0; axis < 3; ++axis) {
    CheckPositive("the cell size", settings.CellSize[axis]);
    if (!std::isfinite(settings.Origin[axis])) {
      throw DesignError("the origin must be finite");
    }
  }
  // With NodeRadius set, the two constant radii go unchecked, because generation then replaces the
  // radii at both ends of a beam with that function's values.
  if (!settings.NodeRadius) {
    CheckPositive("the radius", settings.CornerRadius);
    CheckPositive("the inner radius", settings.InnerRadius);
  }
  if (settings.MinRadius) {
    CheckPositive("the minimum radius", *settings.MinRadius);
  }
  // Every coordinate of the block, its far corner the largest, must be a finite number.
  for (int axis = 0; axis < 3; ++axis) {
    const double far =
        settings.Origin[axis] + static_cast<double>(settings.Cells[axis]) * settings.CellSize[axis];
    if (!std::isfinite(far) ||
        !std::isfinite(static_cast<double>(settings.Cells[axis]) * settings.CellSize[axis])) {
      std::ostringstream text;
      text << "the block's far corner along "
           << "xyz"[axis] << " (" << settings.Cells[axis] << " cells of " << settings.CellSize[axis]
           << " from " << settings.Origin[axis]
           << ") is not finite: the coordinates would overflow";
      throw DesignError(text.str());
    }
  }
  // Counted in floating point first: the cell product alone can pass 64 bits.
  const double cells =
      static_cast<double>(settings.Cells[0]) * settings.Cells[1] * settings.Cells[2];
  // The count named as its three factors: their product can pass what 64 bits hold.
  const std::string cellsText = std::to_string(settings.Cells[0]) + " x " +
                                std::to_string(settings.Cells[1]) + " x " +
                                std::to_string(settings.Cells[2]);
  // A coarse bound that keeps absurd sizes away from the integer count. With 20 nodes and beams
  // per cell, 100000 x 100000 x 100000 cells give 2e16 and stop here, while 1000 x 1000 x 1000
  // give 2e10 and go on to the exact test below.
  if (cells * static_cast<double>(cell.Beams().size() + cell.Nodes().size()) > 1e15) {
    throw DesignError("too many cells: " + cellsText + " " + cell.Name() +
                      " cells need more ids than 32 bits hold");
  }
  // Only totals are read from this enumeration, so it gets fixed radii of 1.0; the one that makes
  // the beams is built in GenerateWithSteps with the settings' radii.
  const JoinedCellEnumeration::Counts counted =
      JoinedCellEnumeration(cell, 1.0, 1.0).Count(settings.Cells);
  BlockCounts counts;
  counts.Nodes = counted.Nodes;
  counts.Beams = counted.Beams;
  counts.ScratchBytes = counted.ScratchBytes;
  // Room for the list of one radius per node that GenerateWithSteps keeps: a million nodes add 8
  // MB with 8-byte doubles.
  if (settings.NodeRadius) {
    counts.ScratchBytes += counts.Nodes * sizeof(double);
  }
  if (counts.Nodes > NodeLimit || counts.Beams > BeamLimit) {
    throw DesignError("too many cells: " + cellsText + " " + cell.Name() + " cells need " +
                      std::to_string(counts.Nodes) + " nodes and " + std::to_string(counts.Beams) +
                      " beams, more than 32-bit ids number");
  }
  return counts;
}

namespace {

std::unique_ptr<LatticeNBModel> GenerateWithSteps(const UnitCell& cell,
                                                  const BlockSettings& settings,
                                                  const ProgressCallback& progress) {
  // Counting first validates the settings, so the code below can divide the work into ids and
  // coordinates without checking them again.
  const BlockCounts counts = CountBlock(cell, settings);
  const JoinedCellEnumeration enumeration(cell, settings.CornerRadius, settings.InnerRadius);
  const std::int64_t denominator = cell.Denominator();
  const double d = static_cast<double>(denominator);

  auto lattice = std::make_unique<LatticeNBModel>();
  std::vector<double> nodeRadii;
  if (settings.NodeRadius) {
    nodeRadii.reserve(counts.Nodes);
  }
  enumeration.Enumerate(
      settings.Cells,
      [&](std::uint32_t node, const JoinedCellEnumeration::Steps& steps) {
        // The cell's corner plus the residue's share of an edge, as a cell's nodes lie.
        double position[3];
        for (std::size_t axis = 0; axis < 3; ++axis) {
          // Splits a step count into whole cells and a remainder. With a denominator of 4, step 10
          // is corner 2 and residue 2, so the node lies 2.5 cell sizes from the origin.
          const std::int64_t corner = steps[axis] / denominator;
          const std::int64_t residue = steps[axis] - corner * denominator;
          position[axis] = settings.Origin[axis] +
                           static_cast<double>(corner) * settings.CellSize[axis] +
                           static_cast<double>(residue) / d * settings.CellSize[axis];
        }
        if (settings.NodeRadius) {
          const double radius = settings.NodeRadius(position[0], position[1], position[2]);
          if (!(radius > 0.0) || !std::isfinite(radius)) {
            std::ostringstream text;
            text << "the radius at (" << position[0] << ", " << position[1] << ", " << position[2]
                 << ") is " << radius << ", not a positive number";
            throw DesignError(text.str());
          }
          // The list is indexed by node id, so nodes must arrive in id order from 0, and both ends
          // of a beam before the beam itself.
          nodeRadii.push_back(radius);
        }
        lattice->AddNode(position[0], position[1], position[2], node);
      },
      [&, nextBeam = std::uint32_t{0}](std::uint32_t start, std::uint32_t end, double startRadius,
                                       double endRadius) mutable {
        // The list is empty unless NodeRadius is set; the radii the enumeration passes in are then
        // kept.
        if (!nodeRadii.empty()) {
          startRadius = nodeRadii[start];
          endRadius = nodeRadii[end];
        }
        lattice->AddBeam(start, end, nextBeam++, startRadius, endRadius);
      },
      progress);

  if (settings.MinRadius) {
    lattice->SetMinRadius(*settings.MinRadius);
  }
  return lattice;
}

} // namespace

std::unique_ptr<LatticeNBModel> GenerateBlock(const UnitCell& cell, const BlockSettings& settings,
                                              LatticeProgress::Interrupter& progress) {
  return GenerateWithSteps(cell, settings, StepsOf(progress));
}

std::unique_ptr<LatticeNBModel> GenerateBlock(const UnitCell& cell, const BlockSettings& settings) {
  // The empty callback means that no progress is reported.
  return GenerateWithSteps(cell, settings, {});
}

} // namespace LatticeDesign
