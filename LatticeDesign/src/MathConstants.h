// The library's mathematical constants, one definition for every unit.
#ifndef LATTICEDESIGN_MATHCONSTANTS_H
#define LATTICEDESIGN_MATHCONSTANTS_H

namespace LatticeDesign {

// pi to double precision.
inline constexpr double Pi = 3.14159265358979323846;

} // namespace LatticeDesign

#endif
