// Builds a block of unit cells: joined into one lattice by LatticeDesign (the default), or as a
// pattern lattice that stamps the cell with AddPattern, its cells never joined (--stamp).
#ifndef LATTICE_TOOL_LATTICEGENERATOR_H
#define LATTICE_TOOL_LATTICEGENERATOR_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class LatticeNBModel;

namespace LatticeDesign {
class UnitCell;
}

struct GeneratorSettings {
  // A built-in cell by name, or else the cell in the JSON file CellFile when that is not empty.
  std::string CellName = "bcc";
  std::string CellFile;
  std::uint32_t Cells[3] = {10, 10, 10};
  double CellSize[3] = {1.0, 1.0, 1.0};
  double CornerRadius = 0.05;
  double InnerRadius = 0.05;
  // Applied with SetMinRadius to the lattice (and to the pattern before stamping).
  std::optional<double> MinRadius;
  // Stamps the cell as a pattern lattice instead of joining the cells.
  bool Stamp = false;
  // When not empty, the radius at each node: an expression of x, y and z clamped to GradeMin
  // and GradeMax (joined blocks only).
  std::string Grade;
  double GradeMin = 0.0;
  double GradeMax = 0.0;
};

class LatticeGenerator {
public:
  // The cell the settings name. Throws ToolError for an unknown name or an unusable cell file.
  static LatticeDesign::UnitCell CellOf(const GeneratorSettings& settings);

  // The lattice, after checking the settings and that the machine can hold the result.
  // Throws ToolError, with the estimate, when it cannot, and for any setting out of range.
  static std::unique_ptr<LatticeNBModel> Generate(const GeneratorSettings& settings);
};

#endif
