// Builds a pattern lattice by stamping one unit cell over a block of cells with AddPattern.
//
// Each stamp is a copy of the cell under fresh ids, so neighbouring cells are not joined: nodes
// on shared faces exist once per cell, and the lattice has one connected part per cell.
#ifndef LATTICE_TOOL_LATTICEGENERATOR_H
#define LATTICE_TOOL_LATTICEGENERATOR_H

#include "UnitCell.h"

#include <cstdint>
#include <memory>
#include <optional>

class LatticePatternNBModel;

struct GeneratorSettings {
  UnitCell::Type Cell = UnitCell::Type::BodyCentred;
  std::uint32_t Cells[3] = {10, 10, 10};
  double CellSize[3] = {1.0, 1.0, 1.0};
  double CornerRadius = 0.05;
  double InnerRadius = 0.05;
  // Applied with SetMinRadius to the pattern before stamping and to the lattice after.
  std::optional<double> MinRadius;
};

class LatticeGenerator {
public:
  // Throws ToolError when a setting is out of range (no cell, a size or radius that is not a
  // positive finite number, more nodes than the node ids can number).
  static void Check(const GeneratorSettings& settings);

  // The lattice: the cell as its pattern, stamped Cells[0] x Cells[1] x Cells[2] times, x fastest.
  static std::unique_ptr<LatticePatternNBModel> Generate(const GeneratorSettings& settings);
};

#endif
