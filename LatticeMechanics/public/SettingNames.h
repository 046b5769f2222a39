// SettingNames: the names hosts give the settings' choices (the tool's options, Python's
// keywords), read and written in one place.
#ifndef LATTICEMECHANICS_SETTINGNAMES_H
#define LATTICEMECHANICS_SETTINGNAMES_H

#include "LatticeMechanicsExport.h"
#include "MechanicsSettings.h"

#include <string>
#include <vector>

namespace LatticeMechanics {

namespace SettingNames {

// "auto", "direct", "cg" and "petsc", in SolverChoice's order.
LATTICEMECHANICS_API const std::vector<std::string>& SolverNames();
// The solver a name stands for. Throws MechanicsError, one line naming the choices.
LATTICEMECHANICS_API SolverChoice SolverFromName(const std::string& name);
// "x", "y" or "z" (either case) as 0, 1 or 2. Throws MechanicsError, one line.
LATTICEMECHANICS_API int AxisFromName(const std::string& name);
// "x", "y" or "z" for 0, 1 or 2.
LATTICEMECHANICS_API const char* AxisName(int axis);
// "axial", "periodic" or "custom".
LATTICEMECHANICS_API const char* CaseName(LoadCase value);

} // namespace SettingNames

} // namespace LatticeMechanics

#endif
