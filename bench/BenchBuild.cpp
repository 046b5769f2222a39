/*
 * Replays prepared node and beam lists through a model's own adding calls. Nodes go in before the
 * beams whose ids name them, and a pattern is filled before it is stamped.
 */
#include "BenchBuild.h"

void BenchBuild::ByCalls(LatticeNBModel& model, const BenchLattice& lattice) {
  for (const BenchNode& node : lattice.Nodes) {
    model.AddNode(node.X, node.Y, node.Z, node.Id);
  }
  for (const BenchBeam& beam : lattice.Beams) {
    model.AddBeam(beam.StartId, beam.EndId, beam.Id, beam.StartRadius, beam.EndRadius);
  }
}

void BenchBuild::ByPattern(LatticePatternNBModel& model, const BenchLattice& cell,
                           const BenchLattice& positions) {
  ByCalls(model.GetPattern(), cell);
  for (const std::array<double, 3>& offset : positions.CellOffsets) {
    model.AddPattern(offset[0], offset[1], offset[2]);
  }
}
