// How a unit cell is mapped into the hexahedra of a mesh: radii, scaling with the cell, grading.
#ifndef LATTICEDESIGN_CONFORMSETTINGS_H
#define LATTICEDESIGN_CONFORMSETTINGS_H

#include <functional>
#include <optional>

namespace LatticeDesign {

struct ConformSettings {
  // The radius at the cell's corner nodes and at its other nodes, where the cell gives none.
  double CornerRadius = 0.05;
  double InnerRadius = 0.05;
  // When true, the radii above and the cell's are those of a hexahedron of size 1, and each
  // hexahedron's beams take them times its size (the cube root of the volume its Jacobian at
  // the centre gives, its volume where it is a parallelepiped): stretched and shrunk cells keep
  // the relative density of the unit cell.
  bool ScaleWithCell = false;
  // When set, the radius of every beam end from its position (x, y, z); it overrides the above.
  std::function<double(double x, double y, double z)> NodeRadius;
  // When set, applied with SetMinRadius to the result: no radius lies below it.
  std::optional<double> MinRadius;
};

} // namespace LatticeDesign

#endif
