// Lattice welding: merges the nodes of a lattice that lie closer together than a tolerance.
#ifndef LATTICEDESIGN_LATTICEWELDING_H
#define LATTICEDESIGN_LATTICEWELDING_H

#include "DesignProgress.h"
#include "LatticeDesignExport.h"

#include <cstdint>
#include <memory>

class LatticeNBModel;

namespace LatticeDesign {

// What a weld changed.
struct WeldReport {
  // Nodes merged into another (the input's nodes less the output's).
  std::uint64_t MergedNodes = 0;
  // Beams whose two ends became one node, and beams that joined two nodes already joined.
  std::uint64_t CollapsedBeams = 0;
  std::uint64_t DuplicateBeams = 0;
};

// A welded lattice and what welding changed.
struct WeldResult {
  std::unique_ptr<LatticeNBModel> Lattice;
  WeldReport Report;
};

// A new lattice in which every group of nodes linked by distances below tolerance is one
// node, at the position of the group's first node (in the input's vertex order). Nodes keep
// that order; beams keep theirs and their end radii, less those that collapse to a point or
// repeat a pair of nodes already joined. Nodes and beams are numbered again from 0. Nodes
// with a coordinate that is not finite are never merged. Throws DesignError when tolerance
// is negative or not finite, or so small against the coordinates that the search grid would
// overflow. Progress counts nodes, then beams.
LATTICEDESIGN_API WeldResult WeldLattice(const LatticeNBModel& lattice, double tolerance,
                                         const ProgressCallback& progress = {});

} // namespace LatticeDesign

#endif
