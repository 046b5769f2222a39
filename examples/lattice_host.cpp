// A complete host: builds a lattice, queries it, stamps a pattern lattice, saves it to a file
// and loads it back.
#include "LatticeNBModel.h"
#include "LatticeNBModelTypeVisitor.h"
#include "LatticePatternNBModel.h"
#include "LatticeStreamServices.h"
#include "ZURMathStream.h"

#include <cstdio>
#include <memory>

int main() {
  // Build: nodes under ids of the host's choosing, beams between two node ids with a radius at
  // each end.
  LatticeNBModel strut;
  strut.AddNode(0, 0, 0, /*id*/ 1);
  strut.AddNode(0, 0, 2, 2);
  strut.AddNode(1, 0, 2, 3);
  strut.AddBeam(1, 2, /*beam id*/ 10, /*start radius*/ 0.2, /*end radius*/ 0.1);
  strut.AddBeam(2, 3, 11, 0.1, 0.1);

  // Query: counts, radii, the node box grown by the largest radius, parts, neighbours.
  double low[3], high[3];
  strut.GetBoundingBox(low, high);
  std::printf("%u nodes, %u beams, radius %g to %g, box (%g, %g, %g) to (%g, %g, %g), %d part\n",
              strut.NumNodes(), strut.NumBeams(), strut.GetMinRadius(), strut.GetMaxRadius(),
              low[0], low[1], low[2], high[0], high[1], high[2], strut.GetNbConnectedComponents());
  LatticeNBModel::adjacency_iterator next, last;
  for (boost::tie(next, last) = strut.GetAdjacentNodesById(2); next != last; ++next) {
    std::printf("node 2 is joined to node %u\n", strut[*next].Id);
  }

  // Stamp: a pattern lattice copies its pattern into itself, moved, under fresh ids.
  LatticePatternNBModel row;
  LatticeNBModel& cell = row.GetPattern();
  cell.AddNode(0, 0, 0, 0);
  cell.AddNode(1, 1, 1, 1);
  cell.AddBeam(0, 1, 0, 0.05, 0.05);
  for (int i = 0; i < 4; ++i) {
    row.AddPattern(i, 0, 0);
  }

  // Save: write the lattice into a stream, then the stream to a file (which throws
  // ZURMathStreamError if it cannot be written).
  ZURMathStream saved;
  if (LatticeStreamServices::Stream(saved, row) < 0) {
    return 1;
  }
  saved.SaveToFile("row.zms");

  // Load: read the file back, then a new model of the kind it holds, which the host owns.
  ZURMathStream loaded = ZURMathStream::LoadFromFile("row.zms");
  LatticeNBModel* lattice = nullptr;
  if (LatticeStreamServices::UnStream(loaded, lattice) < 0) {
    return 1;
  }
  const std::unique_ptr<LatticeNBModel> owned(lattice);
  LatticeNBModelTypeVisitor visitor;
  LatticeNBModelTypeVisitor::LatticeType type = LatticeNBModelTypeVisitor::UndefinedLattice;
  visitor.GetType(*owned, type);
  std::printf("row.zms: %s lattice, %u nodes, %u beams, largest node id %u, %d parts\n",
              type == LatticeNBModelTypeVisitor::PatternLattice ? "pattern" : "plain",
              owned->NumNodes(), owned->NumBeams(), owned->NodeSupId(),
              owned->GetNbConnectedComponents());
  return 0;
}
