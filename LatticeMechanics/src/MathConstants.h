// The library's mathematical constants, one definition for every unit.
#ifndef LATTICEMECHANICS_MATHCONSTANTS_H
#define LATTICEMECHANICS_MATHCONSTANTS_H

namespace LatticeMechanics {

// pi to double precision.
inline constexpr double Pi = 3.14159265358979323846;

} // namespace LatticeMechanics

#endif
