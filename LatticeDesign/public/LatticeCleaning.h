// Lattice cleaning: removes what a printable lattice should not have: beams of no length, beams
// that end in the air, and small loose parts.
#ifndef LATTICEDESIGN_LATTICECLEANING_H
#define LATTICEDESIGN_LATTICECLEANING_H

#include "CleanReport.h"
#include "CleanResult.h"
#include "CleanSettings.h"
#include "LatticeDesignExport.h"

#include <Interrupter.h>

#include <cstdint>
#include <memory>

class LatticeNBModel;

namespace LatticeDesign {

// A new lattice without what settings remove. The nodes and beams that stay keep their
// order, positions and end radii and are numbered again from 0. Throws DesignError when
// ZeroLength is negative or NaN. Progress: checks within the caller's stage as beams are done.
LATTICEDESIGN_API CleanResult CleanLattice(const LatticeNBModel& lattice,
                                           const CleanSettings& settings,
                                           LatticeProgress::Interrupter& progress);
// CleanLattice without progress or a way to stop.
LATTICEDESIGN_API CleanResult CleanLattice(const LatticeNBModel& lattice,
                                           const CleanSettings& settings);

} // namespace LatticeDesign

#endif
