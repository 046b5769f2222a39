/*
 * Translates between setting values and their short text names. Parsing an unknown name throws a
 * MechanicsError that quotes it, and solver names, unlike axis names, must match in case.
 */
#include "SettingNames.h"

#include "MechanicsError.h"

#include <algorithm>
#include <cctype>

namespace LatticeMechanics {

const std::vector<std::string>& SettingNames::SolverNames() {
  static const std::vector<std::string> names = {"auto", "direct", "cg", "petsc"};
  return names;
}

SolverChoice SettingNames::SolverFromName(const std::string& name) {
  const std::vector<std::string>& names = SolverNames();
  const auto found = std::find(names.begin(), names.end(), name);
  if (found == names.end()) {
    throw MechanicsError("the solver must be auto, direct, cg or petsc, not '" + name + "'");
  }
  // The position in SolverNames() is the enum value, so the list must keep the order of
  // SolverChoice: "petsc" at index 3 becomes the fourth choice.
  return static_cast<SolverChoice>(found - names.begin());
}

int SettingNames::AxisFromName(const std::string& name) {
  if (name.size() == 1) {
    // tolower is undefined for negative char values, hence the cast. "Y" becomes 'y', and 'y' -
    // 'x' gives 1.
    const int lowered = std::tolower(static_cast<unsigned char>(name[0]));
    if (lowered >= 'x' && lowered <= 'z') {
      return lowered - 'x';
    }
  }
  throw MechanicsError("the axis must be x, y or z, not '" + name + "'");
}

const char* SettingNames::AxisName(int axis) {
  static const char* const names[3] = {"x", "y", "z"};
  return axis >= 0 && axis < 3 ? names[axis] : "?";
}

const char* SettingNames::CaseName(LoadCase value) {
  return value == LoadCase::Axial ? "axial" : value == LoadCase::Periodic ? "periodic" : "custom";
}

} // namespace LatticeMechanics
