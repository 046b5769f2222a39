// Writes a lattice as a legacy VTK unstructured grid (ASCII): the nodes as points in vertex
// order, the beams as line cells in the order of the beam list (VTK and meshio both read it). Point
// data: the scalars `radius` (each node's radius) and the field array `node_id`; cell data: the
// scalars `radius` (the mean of the two end radii) and the field arrays `start_radius`,
// `end_radius` and `beam_id`. In ParaView, Extract Surface and then the Tube filter with "Vary
// Radius: By Absolute Scalar" on the point `radius` draw the beams at their size.
#ifndef LATTICE_TOOL_LATTICEVTKWRITER_H
#define LATTICE_TOOL_LATTICEVTKWRITER_H

#include <ostream>

class LatticeNBModel;
class ProgressReporter;

class LatticeVtkWriter {
public:
  // Writes the whole file to out; numbers are exact (shortest round-trip decimals).
  static void Write(const LatticeNBModel& lattice, std::ostream& out, ProgressReporter& progress);
};

#endif
