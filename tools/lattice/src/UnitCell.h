// The unit cells the generator stamps: strut cells spanning one box of the cell size, built as
// a small lattice with node ids and beam ids counted from 0.
//
// Nodes at the cell's corners carry the corner radius, nodes inside the cell (the body centre,
// the face centres) the inner radius, so that beams can taper from the joints inwards.
//   cubic  8 corners, the 12 cube edges
//   bcc    8 corners and the body centre, the 8 half diagonals from the corners to the centre
//   fcc    8 corners and 6 face centres, the 24 half face diagonals from corners to face centres
//   octet  the fcc cell and the 12 beams between face centres of neighbouring faces
#ifndef LATTICE_TOOL_UNITCELL_H
#define LATTICE_TOOL_UNITCELL_H

#include <string>
#include <vector>

class LatticeNBModel;

class UnitCell {
public:
  enum class Type { Cubic, BodyCentred, FaceCentred, Octet };

  // The name the command line takes for each type, in the order shown to users.
  static const std::vector<std::pair<std::string, Type>>& Names();
  // The command-line name of a type.
  static std::string Name(Type type);

  // Adds one cell of the type spanning (0, 0, 0) to size into an empty pattern.
  static void Build(Type type, const double (&size)[3], double cornerRadius, double innerRadius,
                    LatticeNBModel& pattern);
};

#endif
