// What the graph store keeps beside the graph: the id lookup, the parts and the sup ids.
#ifndef LATTICEMODEL_SRC_MODEL_LATTICEMODELIMPLEMENTATION_H
#define LATTICEMODEL_SRC_MODEL_LATTICEMODELIMPLEMENTATION_H

#include "LatticeNBModel.h"
#include "LatticeNodeIndex.h"
#include "LatticeParts.h"

#include <cstdint>

struct LatticeNBModel::LatticeModel::Implementation {
  // The vertex of each node id, as the id table would give it.
  LatticeNodeIndex Ids;
  // The connected parts, as a forest over the vertices that beams reached.
  LatticeParts Parts;
  // The largest id ever passed to AddNode, and of a beam that AddEdge accepted.
  std::uint32_t NodeSupId = 0;
  std::uint32_t BeamSupId = 0;
};

#endif
