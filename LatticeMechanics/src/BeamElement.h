// BeamElement: the 12 x 12 stiffness of one straight beam of circular section, linear in
// radius from one end to the other, in its own axes and in the lattice's.
//
// Degrees of freedom: at the start then the end, three translations then three rotations.
// Own axes: x from start to end, y and z any right-handed pair across it (the section is
// round, so the choice does not matter).
#ifndef LATTICEMECHANICS_BEAMELEMENT_H
#define LATTICEMECHANICS_BEAMELEMENT_H

#include "MechanicsSettings.h"

#include <Eigen/Dense>

namespace LatticeMechanics {

class BeamElement {
public:
  using Matrix12 = Eigen::Matrix<double, 12, 12>;
  using Vector12 = Eigen::Matrix<double, 12, 1>;

  // The element from start to end (distinct points), radii at either end (positive).
  BeamElement(const Eigen::Vector3d& start, const Eigen::Vector3d& end, double startRadius,
              double endRadius, const Material& material, BeamTheory theory);

  // The stiffness in the beam's own axes.
  const Matrix12& LocalStiffness() const { return Local; }
  // The stiffness in the lattice's axes.
  Matrix12 GlobalStiffness() const;
  // The rows of the beam's own axes in the lattice's axes (x along the beam).
  const Eigen::Matrix3d& Axes() const { return Rotation; }
  // Turns a vector of the 12 degrees of freedom from the lattice's axes into the beam's.
  Vector12 ToLocal(const Vector12& global) const;
  // And back.
  Vector12 ToGlobal(const Vector12& local) const;
  double Length() const { return BeamLength; }

  // The circular section's shear coefficient, 6(1 + nu) / (7 + 6 nu).
  static double ShearCoefficient(double poissonRatio);

private:
  Matrix12 Local;
  Eigen::Matrix3d Rotation;
  double BeamLength;
};

} // namespace LatticeMechanics

#endif
