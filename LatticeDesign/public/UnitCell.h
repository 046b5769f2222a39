// UnitCell: the strut pattern of one cell of a lattice, in unit coordinates.
//
// Node positions are held as integers in steps of 1 / Denominator() of the cell, from 0 to
// Denominator() on each axis, so that cells placed side by side meet at exactly the same
// integer points and can be joined without a tolerance.
//
// The built-in cells (corner nodes are those at the cube's corners, all others are inner):
//   cubic    8 corners, the 12 cube edges
//   bcc      8 corners and the body centre, the 8 half diagonals from the corners to the centre
//   fcc      8 corners and 6 face centres, the 24 half face diagonals
//   octet    the fcc cell and the 12 beams between face centres of neighbouring faces
//   diamond  4 corners, 6 face centres and 4 nodes at quarter diagonals, each of these joined
//            to its 4 nearest neighbours in the cell: 16 beams
//   kelvin   the truncated octahedron centred in the cell, its 6 square faces on the cell's
//            faces: 24 nodes, 36 beams
#ifndef LATTICEDESIGN_UNITCELL_H
#define LATTICEDESIGN_UNITCELL_H

#include "LatticeDesignExport.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace LatticeDesign {

class LATTICEDESIGN_API UnitCell {
public:
  struct Node {
    // In steps of 1 / Denominator() of the cell edge, each from 0 to Denominator().
    std::array<std::int32_t, 3> Position{};
    // The radius beams take at this node, in length units, when the cell gives one.
    std::optional<double> Radius;
  };
  struct Beam {
    std::uint32_t Start = 0;
    std::uint32_t End = 0;
  };

  // Checks and keeps the cell. Throws DesignError, naming the node or beam, when the
  // denominator is not positive, a node lies outside the cube or repeats another's position, a
  // radius is not a positive finite number, or a beam names a missing node, joins a node to
  // itself, leaves the cube or repeats another beam (in either direction).
  UnitCell(std::string name, std::int32_t denominator, std::vector<Node> nodes,
           std::vector<Beam> beams);

  // The names BuiltIn takes, in the order shown to users.
  static const std::vector<std::string>& BuiltInNames();
  // The built-in cell of that name (lower case). Throws DesignError for an unknown name.
  static UnitCell BuiltIn(const std::string& name);
  // A cell from JSON text: {"name": "...", "nodes": [[x, y, z], ...], "beams": [[a, b], ...],
  // "radii": [r, ...]}, coordinates from 0 to 1, beams as pairs of node indices counted from 0,
  // "name" and "radii" (one per node, in length units) optional. Each coordinate must be a
  // fraction k / D for one common D up to 1000, within 1e-9. Throws DesignError, its message
  // starting with source, when the text is not such a cell.
  static UnitCell FromJson(const std::string& text, const std::string& source);
  // The most bytes a cell file may hold: far more than any unit cell's nodes and beams take.
  static constexpr std::size_t CellFileByteLimit = std::size_t{4} << 20;
  // FromJson on the contents of the file at path. Throws DesignError naming the file when it
  // cannot be read, is a folder, or holds more than CellFileByteLimit bytes (no more than one
  // byte past that is read, so a device or an endless pipe is refused too).
  static UnitCell FromFile(const std::string& path);

  // The cell's name as one line of printable text: backslashes, control characters and DEL as
  // C escapes (a line feed as \n, an escape as \x1b), so that printing it cannot break a
  // line or drive a terminal.
  const std::string& Name() const { return CellName; }
  // The number of steps per cell edge in which node positions are given.
  std::int32_t Denominator() const { return Steps; }
  // The nodes, in the order given.
  const std::vector<Node>& Nodes() const { return CellNodes; }
  // The beams, in the order given.
  const std::vector<Beam>& Beams() const { return CellBeams; }
  // Whether node index lies at one of the cube's eight corners.
  bool IsCorner(std::uint32_t node) const;

private:
  std::string CellName;
  std::int32_t Steps;
  std::vector<Node> CellNodes;
  std::vector<Beam> CellBeams;
};

} // namespace LatticeDesign

#endif
