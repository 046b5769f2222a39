// JoinedCellEnumeration: the nodes and beams of a block of cells joined into one lattice, in
// integer lattice coordinates (steps of 1 / the cell's denominator from the block's first
// corner), each shared node and beam once. The joined generator builds its lattice from it and
// the fill trims it, so both see the same lattice.
#ifndef LATTICEDESIGN_JOINEDCELLENUMERATION_H
#define LATTICEDESIGN_JOINEDCELLENUMERATION_H

#include "DesignProgress.h"
#include "UnitCell.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace LatticeDesign {

class JoinedCellEnumeration {
public:
  using Steps = std::array<std::int64_t, 3>;

  // The nodes and beams of a block, and the bytes Enumerate holds besides (its table of node
  // numbers).
  struct Counts {
    std::uint64_t Nodes = 0;
    std::uint64_t Beams = 0;
    std::uint64_t ScratchBytes = 0;
  };

  // The cell seen as a periodic pattern; the radius of each node is the cell's where it gives
  // one, else cornerRadius at the cell's corners and innerRadius elsewhere.
  JoinedCellEnumeration(const UnitCell& cell, double cornerRadius, double innerRadius);
  ~JoinedCellEnumeration();
  JoinedCellEnumeration(const JoinedCellEnumeration&) = delete;
  JoinedCellEnumeration& operator=(const JoinedCellEnumeration&) = delete;

  // The exact counts of the block of cells (each at least 1), without enumerating it.
  Counts Count(const std::uint32_t (&cells)[3]) const;

  // Calls node(number, steps) for every node of the block, numbered from 0 in order (z, then y,
  // then x of the cell, then the cell's residues), then beam(start, end, startRadius, endRadius)
  // for every beam with its two node numbers. Progress counts node layers, then beam layers.
  void Enumerate(const std::uint32_t (&cells)[3],
                 const std::function<void(std::uint32_t node, const Steps& steps)>& node,
                 const std::function<void(std::uint32_t start, std::uint32_t end,
                                          double startRadius, double endRadius)>& beam,
                 const ProgressCallback& progress = {}) const;

private:
  struct Pattern;
  std::unique_ptr<Pattern> Cell;
  std::int64_t Denominator = 1;
};

} // namespace LatticeDesign

#endif
