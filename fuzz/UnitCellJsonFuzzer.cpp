// libFuzzer target: arbitrary bytes read as a unit cell with UnitCell::FromJson, and a cell that
// is accepted built into a joined block of 2 x 1 x 1 cells.
//
// The clean outcome besides acceptance is DesignError, whose message starts with the source
// name. Anything else is a finding: a crash, a sanitizer report, a leak, a hang, another
// exception, or a property below failing:
//  - an accepted cell's positions lie from 0 to its denominator and its beams name two
//    different nodes of the cell;
//  - the joined block holds exactly the nodes and beams that Count announces, and never more
//    than two separate cells would.
#include "BlockGeneration.h"
#include "DesignError.h"
#include "LatticeNBModel.h"
#include "UnitCell.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Require(bool property) {
  if (!property) {
    std::abort();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const LatticeDesign::UnitCell cell = LatticeDesign::UnitCell::FromJson(text, "cell.json");
    const std::int32_t steps = cell.Denominator();
    Require(steps >= 1);
    for (const LatticeDesign::UnitCell::Node& node : cell.Nodes()) {
      for (std::int32_t value : node.Position) {
        Require(value >= 0 && value <= steps);
      }
    }
    for (const LatticeDesign::UnitCell::Beam& beam : cell.Beams()) {
      Require(beam.Start < cell.Nodes().size() && beam.End < cell.Nodes().size() &&
              beam.Start != beam.End);
    }
    LatticeDesign::BlockSettings settings;
    settings.Cells[0] = 2;
    settings.Cells[1] = settings.Cells[2] = 1;
    const auto counts = LatticeDesign::CountBlock(cell, settings);
    const auto block = LatticeDesign::GenerateBlock(cell, settings);
    Require(block->NumNodes() == counts.Nodes && block->NumBeams() == counts.Beams);
    Require(counts.Nodes <= 2 * cell.Nodes().size() && counts.Beams <= 2 * cell.Beams().size());
  } catch (const LatticeDesign::DesignError& error) {
    Require(std::string(error.what()).rfind("cell.json: ", 0) == 0);
  }
  return 0;
}
