// LatticeWelder: merges the nodes of a lattice that lie closer together than a tolerance.
#ifndef LATTICEDESIGN_LATTICEWELDER_H
#define LATTICEDESIGN_LATTICEWELDER_H

#include "DesignProgress.h"
#include "LatticeDesignExport.h"

#include <cstdint>
#include <memory>

class LatticeNBModel;

namespace LatticeDesign {

class LATTICEDESIGN_API LatticeWelder {
public:
  // What a weld changed.
  struct Report {
    // Nodes merged into another (the input's nodes less the output's).
    std::uint64_t MergedNodes = 0;
    // Beams whose two ends became one node, and beams that joined two nodes already joined.
    std::uint64_t CollapsedBeams = 0;
    std::uint64_t DuplicateBeams = 0;
  };

  // A new lattice in which every group of nodes linked by distances below tolerance is one
  // node, at the position of the group's first node (in the input's vertex order). Nodes keep
  // that order; beams keep theirs and their end radii, less those that collapse to a point or
  // repeat a pair of nodes already joined. Nodes and beams are numbered again from 0. Nodes
  // with a coordinate that is not finite are never merged. Throws DesignError when tolerance
  // is negative or not finite, or so small against the coordinates that the search grid would
  // overflow. Progress counts nodes, then beams.
  static std::unique_ptr<LatticeNBModel> Weld(const LatticeNBModel& lattice, double tolerance,
                                              Report& report,
                                              const ProgressCallback& progress = {});
};

} // namespace LatticeDesign

#endif
