// Writes a lattice as legacy VTK polydata (ASCII): the nodes as points, the beams as lines, with
// point data `radius` (each node's radius) and `node_id`, and cell data `start_radius`,
// `end_radius`, `radius` (their mean) and `beam_id`. In ParaView, the Tube filter with "Vary
// Radius: By Absolute Scalar" on `radius` draws the beams at their size.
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
