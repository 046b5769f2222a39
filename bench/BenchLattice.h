// BenchLattice: the node and beam lists of the generated benchmark lattices, made before any
// timing starts so that every building benchmark replays the very same additions.
#ifndef LATTICEMODEL_BENCH_BENCHLATTICE_H
#define LATTICEMODEL_BENCH_BENCHLATTICE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The arguments of one AddNode call.
struct BenchNode {
  double X;
  double Y;
  double Z;
  std::uint32_t Id;
};

// The arguments of one AddBeam call, with the vertex indices that its two node ids name once
// every node is added: the bare graph is built from these, without any id lookup.
struct BenchBeam {
  std::uint32_t StartId;
  std::uint32_t EndId;
  std::uint32_t Id;
  double StartRadius;
  double EndRadius;
  std::size_t StartVertex;
  std::size_t EndVertex;
};

// Cubes of body-centred cubic cells, n cells along each axis. Each cell joins its centre node
// to its eight corner nodes by eight beams.
class BenchLattice {
public:
  // One cell, the pattern of the stamped layout: corners 0 to 7 (bit 0 = +x, bit 1 = +y,
  // bit 2 = +z) in a unit cube, centre 8, beams 0 to 7 from the centre to corner 0 to 7.
  static BenchLattice Cell();

  // One grid in which neighbouring cells share their corner nodes: (n + 1)^3 corners and n^3
  // centres under dense ids (corners first), all nodes added before the beams.
  static BenchLattice SharedGrid(std::uint32_t cellsPerSide);

  // n^3 separate copies of Cell(), one per cell position, with the ids and positions that
  // LatticePatternNBModel::AddPattern gives them on a new model, in the order it adds them.
  static BenchLattice StampedCells(std::uint32_t cellsPerSide);

  std::vector<BenchNode> Nodes;
  std::vector<BenchBeam> Beams;
  // The cell positions, in stamping order (x fastest).
  std::vector<std::array<double, 3>> CellOffsets;
};

#endif
