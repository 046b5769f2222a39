// Solid filling: a joined lattice trimmed to a solid.
//
// The lattice is generated over the solid's box, in blocks of cells so that the whole box is
// never held at once; blocks wholly outside the solid are not generated. Nodes inside the solid or
// on its surface are kept; a beam that crosses the surface is cut there, with a new node on the
// surface, and its pieces inside are kept. Beam ends at cut points take the radius their beam has
// there (linear between its two ends).
#ifndef LATTICEDESIGN_SOLIDFILLING_H
#define LATTICEDESIGN_SOLIDFILLING_H

#include "FillEstimate.h"
#include "FillSettings.h"
#include "FilledSolid.h"
#include "LatticeDesignExport.h"
#include "MeshSolid.h"
#include "UnitCell.h"

#include <Interrupter.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class LatticeNBModel;

namespace LatticeDesign {

// Points within this fraction of the shortest cell edge of the surface count as on it.
constexpr double FillTolerance = 1e-9;

// The estimate for filling solid, whose enclosed volume is volume, with cell as settings
// say. Throws DesignError for a setting out of range or a box needing more cells than the
// lattice coordinates number.
LATTICEDESIGN_API FillEstimate PlanFill(const UnitCell& cell, const MeshSolid& solid, double volume,
                                        const FillSettings& settings);

// The filled lattice: node ids from 0 in the order nodes were first kept, beam ids from 0.
// Throws as PlanFill does, DesignError when NodeRadius gives a radius that is not a positive
// finite number, and DesignError when no beam lies inside the solid. Progress: checks within the
// caller's stage through each block of the box as its nodes and beams are done (a thousandth at
// a time).
LATTICEDESIGN_API std::unique_ptr<LatticeNBModel> FillSolid(const UnitCell& cell,
                                                            const MeshSolid& solid,
                                                            const FillSettings& settings,
                                                            LatticeProgress::Interrupter& progress);
// FillSolid without progress or a way to stop.
LATTICEDESIGN_API std::unique_ptr<LatticeNBModel>
FillSolid(const UnitCell& cell, const MeshSolid& solid, const FillSettings& settings);

// FillSolid, with its report.
LATTICEDESIGN_API FilledSolid FillSolidReporting(const UnitCell& cell, const MeshSolid& solid,
                                                 const FillSettings& settings,
                                                 LatticeProgress::Interrupter& progress);
// FillSolidReporting without progress or a way to stop.
LATTICEDESIGN_API FilledSolid FillSolidReporting(const UnitCell& cell, const MeshSolid& solid,
                                                 const FillSettings& settings);

} // namespace LatticeDesign

#endif
