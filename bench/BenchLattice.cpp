/*
 * Generates node and beam lists by plain arithmetic, so the same cell count yields the same
 * lattice each time. Cell() makes the unit that StampedCells() copies with shifted ids, positions
 * and vertex indices, while SharedGrid() computes its corner ids directly. CellPositions() fixes
 * the cell order for both, and centre ids, stamp offsets and vertex indices all rely on that
 * order.
 */
#include "BenchLattice.h"

namespace {

constexpr std::uint32_t CornersPerCell = 8;
constexpr std::uint32_t CentreInCell = 8;

// A fixed linear congruential sequence: the radii differ from beam to beam, so that
// SetMinRadius raises some of them, yet every run sees the same lattice.
class RadiusSequence {
public:
  double Next() {
    // Unsigned overflow wraps modulo 2^64, which the sequence relies on. The shift below leaves 53
    // bits, which a double holds exactly, and dividing by 2^53 gives a fraction in [0, 1); a
    // fraction of one half yields 0.075.
    State = State * 6364136223846793005ull + 1442695040888963407ull;
    // 0.05 to 0.1, from the high bits.
    return 0.05 + 0.05 * static_cast<double>(State >> 11) / 9007199254740992.0;
  }

private:
  std::uint64_t State = 42;
};

std::vector<std::array<double, 3>> CellPositions(std::uint32_t n) {
  std::vector<std::array<double, 3>> positions;
  // Widened before multiplying, so the product is not cut to 32 bits. The position of cell (i, j,
  // k) in the list is i + n * (j + n * k): with n = 2, entry 5 is (1, 0, 1).
  positions.reserve(static_cast<std::size_t>(n) * n * n);
  for (std::uint32_t k = 0; k < n; ++k) {
    for (std::uint32_t j = 0; j < n; ++j) {
      for (std::uint32_t i = 0; i < n; ++i) {
        positions.push_back({double(i), double(j), double(k)});
      }
    }
  }
  return positions;
}

} // namespace

BenchLattice BenchLattice::Cell() {
  BenchLattice cell;
  for (std::uint32_t c = 0; c < CornersPerCell; ++c) {
    // Each bit of c picks one coordinate: c = 5 is binary 101, so it lies at (1, 0, 1).
    cell.Nodes.push_back({double(c & 1u), double((c >> 1) & 1u), double((c >> 2) & 1u), c});
  }
  cell.Nodes.push_back({0.5, 0.5, 0.5, CentreInCell});
  RadiusSequence radii;
  for (std::uint32_t c = 0; c < CornersPerCell; ++c) {
    const double startRadius = radii.Next();
    const double endRadius = radii.Next();
    // Nodes were pushed in id order from 0, so ids also serve as the vertex indices in the last
    // two fields.
    cell.Beams.push_back({CentreInCell, c, c, startRadius, endRadius, CentreInCell, c});
  }
  cell.CellOffsets.push_back({0.0, 0.0, 0.0});
  return cell;
}

BenchLattice BenchLattice::SharedGrid(std::uint32_t n) {
  BenchLattice grid;
  grid.CellOffsets = CellPositions(n);
  // Ids are 32-bit and beam ids run out first: 8 * n^3 may not exceed 2^32, so n can be at most
  // 812.
  const std::uint32_t side = n + 1;
  const std::uint32_t cornerCount = side * side * side;
  const std::size_t cellCount = grid.CellOffsets.size();

  grid.Nodes.reserve(cornerCount + cellCount);
  for (std::uint32_t k = 0; k < side; ++k) {
    for (std::uint32_t j = 0; j < side; ++j) {
      for (std::uint32_t i = 0; i < side; ++i) {
        // The size before the push is the new node's id, which keeps ids dense and equal to the
        // position in Nodes.
        grid.Nodes.push_back(
            {double(i), double(j), double(k), static_cast<std::uint32_t>(grid.Nodes.size())});
      }
    }
  }
  for (const std::array<double, 3>& cell : grid.CellOffsets) {
    grid.Nodes.push_back({cell[0] + 0.5, cell[1] + 0.5, cell[2] + 0.5,
                          static_cast<std::uint32_t>(grid.Nodes.size())});
  }

  // Ids are dense and added in ascending order, so a node's vertex index is its id.
  RadiusSequence radii;
  grid.Beams.reserve(cellCount * CornersPerCell);
  for (std::size_t cellIndex = 0; cellIndex < cellCount; ++cellIndex) {
    const std::uint32_t i = static_cast<std::uint32_t>(grid.CellOffsets[cellIndex][0]);
    const std::uint32_t j = static_cast<std::uint32_t>(grid.CellOffsets[cellIndex][1]);
    const std::uint32_t k = static_cast<std::uint32_t>(grid.CellOffsets[cellIndex][2]);
    // Centres were pushed after all the corners and in CellOffsets order, so the cell's index is
    // enough to find its centre.
    const std::uint32_t centre = cornerCount + static_cast<std::uint32_t>(cellIndex);
    for (std::uint32_t c = 0; c < CornersPerCell; ++c) {
      // Inverts the corner loop above, where x runs fastest. With n = 2, side is 3; for cell (1,
      // 0, 1) and c = 3 the corner is (2, 1, 1), so its id is 2 + 3 * (1 + 3 * 1) = 14.
      const std::uint32_t corner =
          (i + (c & 1u)) + side * ((j + ((c >> 1) & 1u)) + side * (k + ((c >> 2) & 1u)));
      const double startRadius = radii.Next();
      const double endRadius = radii.Next();
      grid.Beams.push_back({centre, corner, static_cast<std::uint32_t>(grid.Beams.size()),
                            startRadius, endRadius, centre, corner});
    }
  }
  return grid;
}

BenchLattice BenchLattice::StampedCells(std::uint32_t n) {
  const BenchLattice cell = Cell();
  BenchLattice stamped;
  stamped.CellOffsets = CellPositions(n);
  const std::size_t cellCount = stamped.CellOffsets.size();
  const std::uint32_t nodesPerCell = static_cast<std::uint32_t>(cell.Nodes.size());
  const std::uint32_t beamsPerCell = static_cast<std::uint32_t>(cell.Beams.size());
  stamped.Nodes.reserve(cellCount * nodesPerCell);
  stamped.Beams.reserve(cellCount * beamsPerCell);

  // On a new model the s-th stamp shifts node ids by 9s + 1 and beam ids by 8s + 1: each
  // offset is the sup id + 1, and the cell's largest ids are 8 and 7.
  for (std::size_t s = 0; s < cellCount; ++s) {
    const std::array<double, 3>& offset = stamped.CellOffsets[s];
    const std::uint32_t nodeOffset = static_cast<std::uint32_t>(s) * nodesPerCell + 1u;
    const std::uint32_t beamOffset = static_cast<std::uint32_t>(s) * beamsPerCell + 1u;
    // Vertex indices start at 0 while stamped ids start at 1. For s = 2 the ids run from 19 to 27
    // and the vertices from 18 to 26, so the two must not be interchanged.
    const std::size_t firstVertex = s * nodesPerCell;
    for (const BenchNode& node : cell.Nodes) {
      stamped.Nodes.push_back(
          {node.X + offset[0], node.Y + offset[1], node.Z + offset[2], node.Id + nodeOffset});
    }
    for (const BenchBeam& beam : cell.Beams) {
      // The radii are copied unchanged, so every stamp repeats the cell's eight pairs, unlike the
      // grid, which draws new ones for each beam.
      stamped.Beams.push_back({beam.StartId + nodeOffset, beam.EndId + nodeOffset,
                               beam.Id + beamOffset, beam.StartRadius, beam.EndRadius,
                               firstVertex + beam.StartVertex, firstVertex + beam.EndVertex});
    }
  }
  return stamped;
}
