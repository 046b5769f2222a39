// CalculixDeck: the same frame problem as a CalculiX input deck, so that the answer can be
// checked in a finite-element package.
//
// Each beam becomes ElementsPerBeam quadratic B32 elements with a circular section (CalculiX
// takes its two diameters) of the beam's diameter at the element's middle; the material, the
// supports and the load case are those Solve uses (axial and custom cases). The total reaction of
// the moved face (axial case) is printed to the .dat file for the node set NMOVED.
#ifndef LATTICEMECHANICS_CALCULIXDECK_H
#define LATTICEMECHANICS_CALCULIXDECK_H

#include "LatticeMechanicsExport.h"
#include "MechanicsSettings.h"

#include <ostream>

class LatticeNBModel;

namespace LatticeMechanics {

namespace CalculixDeck {

// The deck's own settings beside the problem's: B32 elements per beam, by default and at most.
struct DeckLimits {
  static constexpr int DefaultElementsPerBeam = 4;
  static constexpr int MostElementsPerBeam = 1000;
};

// Writes the deck. Throws MechanicsError as Solve does for the lattice and settings, and for
// the periodic case (a deck holds the axial and custom cases) or ElementsPerBeam outside 1 to
// 1000.
LATTICEMECHANICS_API void Write(const LatticeNBModel& lattice, const MechanicsSettings& settings,
                                int elementsPerBeam, std::ostream& out);

} // namespace CalculixDeck

} // namespace LatticeMechanics

#endif
