#include "LatticeGenerator.h"

#include "LatticePatternNBModel.h"
#include "NumberText.h"
#include "ProgressReporter.h"
#include "ToolError.h"

#include <cmath>

namespace {

// Stamped node ids run from 1 up to the node count; the library asks callers to keep node ids
// below 2147483647.
constexpr std::uint64_t NodeIdLimit = 2147483646u;
constexpr std::uint64_t BeamIdLimit = 4294967295u;

void CheckPositive(const char* what, double value) {
  if (!(value > 0.0) || !std::isfinite(value)) {
    throw ToolError(std::string(what) + " must be a positive number, not " +
                    NumberText::Shortest(value));
  }
}

} // namespace

void LatticeGenerator::Check(const GeneratorSettings& settings) {
  for (std::uint32_t count : settings.Cells) {
    if (count == 0) {
      throw ToolError("cell counts must be at least 1");
    }
  }
  for (double size : settings.CellSize) {
    CheckPositive("the cell size", size);
  }
  CheckPositive("the radius", settings.CornerRadius);
  CheckPositive("the inner radius", settings.InnerRadius);
  if (settings.MinRadius) {
    CheckPositive("the minimum radius", *settings.MinRadius);
  }

  LatticePatternNBModel probe;
  const double unit[3] = {1.0, 1.0, 1.0};
  UnitCell::Build(settings.Cell, unit, 1.0, 1.0, probe.GetPattern());
  const std::uint64_t cells =
      std::uint64_t{settings.Cells[0]} * settings.Cells[1] * settings.Cells[2];
  const std::uint64_t nodes = probe.GetPattern().NumNodes();
  const std::uint64_t beams = probe.GetPattern().NumBeams();
  if (cells > NodeIdLimit / nodes || cells > BeamIdLimit / beams) {
    throw ToolError("too many cells: " + std::to_string(cells) + " " +
                    UnitCell::Name(settings.Cell) + " cells need more than " +
                    std::to_string(NodeIdLimit) + " node ids");
  }
}

std::unique_ptr<LatticePatternNBModel>
LatticeGenerator::Generate(const GeneratorSettings& settings) {
  Check(settings);
  auto lattice = std::make_unique<LatticePatternNBModel>();
  LatticeNBModel& pattern = lattice->GetPattern();
  UnitCell::Build(settings.Cell, settings.CellSize, settings.CornerRadius, settings.InnerRadius,
                  pattern);
  if (settings.MinRadius) {
    pattern.SetMinRadius(*settings.MinRadius);
  }

  const std::uint64_t cells =
      std::uint64_t{settings.Cells[0]} * settings.Cells[1] * settings.Cells[2];
  ProgressReporter progress("stamping " + std::to_string(cells) + " cells", cells);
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
