// Writes a lattice as a legacy VTK unstructured grid (ASCII): the nodes as points in vertex
// order, the beams as line cells in the order of the beam list (VTK and meshio both read it). Point
// data: the scalars `radius` (each node's radius) and the field array `node_id`; cell data: the
// scalars `radius` (the mean of the two end radii) and the field arrays `start_radius`,
// `end_radius` and `beam_id`. In ParaView, Extract Surface and then the Tube filter with "Vary
// Radius: By Absolute Scalar" on the point `radius` draw the beams at their size.
#ifndef LATTICEJOBS_LATTICEVTKWRITER_H
#define LATTICEJOBS_LATTICEVTKWRITER_H

#include "Interrupter.h"
#include "LatticeJobsExport.h"

#include <ostream>

class LatticeNBModel;

namespace LatticeVtkWriter {

// Writes the whole file to out; numbers are exact (shortest round-trip decimals). Progress:
// checked every few thousand nodes and beams (the caller names the stage).
LATTICEJOBS_API void Write(const LatticeNBModel& lattice, std::ostream& out,
                           LatticeProgress::Interrupter& progress);

} // namespace LatticeVtkWriter

#endif
