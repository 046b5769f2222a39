// Lattice welding: merges the nodes of a lattice that lie closer together than a tolerance.
#ifndef LATTICEDESIGN_LATTICEWELDING_H
#define LATTICEDESIGN_LATTICEWELDING_H

#include "LatticeDesignExport.h"
#include "WeldReport.h"
#include "WeldResult.h"

#include <Interrupter.h>

#include <cstdint>
#include <memory>

class LatticeNBModel;

namespace LatticeDesign {

// A new lattice in which every group of nodes linked by distances below tolerance is one
// node, at the position of the group's first node (in the input's vertex order). Nodes keep
// that order; beams keep theirs and their end radii, less those that collapse to a point or
// repeat a pair of nodes already joined. Nodes and beams are numbered again from 0. Nodes
// with a coordinate that is not finite are never merged. Throws DesignError when tolerance
// is negative or not finite, or so small against the coordinates that the search grid would
// overflow. Progress: checks within the caller's stage as nodes, then beams, are done.
LATTICEDESIGN_API WeldResult WeldLattice(const LatticeNBModel& lattice, double tolerance,
                                         LatticeProgress::Interrupter& progress);
// WeldLattice without progress or a way to stop.
LATTICEDESIGN_API WeldResult WeldLattice(const LatticeNBModel& lattice, double tolerance);

} // namespace LatticeDesign

#endif
