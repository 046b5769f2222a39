// How a solid is filled: the cell's size, origin and turn, the radii, what is left out.
#ifndef LATTICEDESIGN_FILLSETTINGS_H
#define LATTICEDESIGN_FILLSETTINGS_H

#include <array>
#include <functional>
#include <optional>

namespace LatticeDesign {

struct FillSettings {
  // The cell's edge along the lattice's x, y and z, each a positive finite number.
  std::array<double, 3> CellSize{1.0, 1.0, 1.0};
  // A cell corner of the lattice lies here.
  std::array<double, 3> Origin{0.0, 0.0, 0.0};
  // The lattice's turn about x, then y, then z, in degrees, around Origin.
  std::array<double, 3> RotationDegrees{0.0, 0.0, 0.0};
  // The radius at the cell's corner nodes and at its other nodes, where the cell gives none.
  double CornerRadius = 0.05;
  double InnerRadius = 0.05;
  // When set, the radius of every beam end, from its position (x, y, z); it overrides the
  // radii above and the cell's.
  std::function<double(double x, double y, double z)> NodeRadius;
  // When set, applied with SetMinRadius to the result: no radius lies below it.
  std::optional<double> MinRadius;
  // Pieces of beams shorter than this are left out (0 keeps every piece).
  double MinLength = 0.0;
  // Stubs (pieces of beams cut at the surface, an end where the beam crosses it) shorter than
  // this are left out, whole beams of the cell kept however short: 0 keeps every stub. A stub
  // shorter than the voxel a mesh is made at ends in a sphere of its radius past the surface.
  double MinStubLength = 0.0;
  // Keep only the connected part with the most nodes (the first of equals).
  bool LargestPartOnly = false;
};

} // namespace LatticeDesign

#endif
