// ResultWriter: a frame analysis's result as a VTK unstructured grid (.vtu) and as JSON.
#ifndef LATTICEMECHANICS_RESULTWRITER_H
#define LATTICEMECHANICS_RESULTWRITER_H

#include "LatticeMechanicsExport.h"
#include "MechanicsResult.h"

#include <ostream>
#include <string>

class LatticeNBModel;

namespace LatticeMechanics {

namespace ResultWriter {

// The lattice as VTK XML unstructured grid (ASCII): nodes as points with "displacement",
// "rotation", "force", "moment" and "buckling_mode_<n>" point data, beams as line cells with the
// per-end forces and moments, "von_mises" and, when computed, "utilisation" as cell data. result
// must come from Solve on this lattice.
LATTICEMECHANICS_API void WriteVtu(const LatticeNBModel& lattice, const MechanicsResult& result,
                                   std::ostream& out);
// The summary figures as one JSON object; with perBeam, the per-node and per-beam arrays too.
LATTICEMECHANICS_API std::string ToJson(const MechanicsResult& result, bool perBeam);

} // namespace ResultWriter

} // namespace LatticeMechanics

#endif
