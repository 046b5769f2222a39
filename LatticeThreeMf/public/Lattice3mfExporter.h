// Writes a lattice as a 3MF package with the beam lattice extension: one mesh object whose
// vertices are the nodes, in vertex order, and whose beams are the lattice's beams, in the
// order of the beam list, each with its start radius at its start node and its end radius at
// its end node.
//
// 3MF keeps positions as 32-bit floats, and lib3mf 1.x writes positions and radii with six
// decimals; node ids and beam ids are not kept (a reader numbers nodes and beams from 0).
#ifndef LATTICE_TOOL_LATTICE3MFEXPORTER_H
#define LATTICE_TOOL_LATTICE3MFEXPORTER_H

#include "LatticeThreeMfExport.h"

#include <cstdint>
#include <ostream>

class LatticeNBModel;

class LATTICETHREEMF_API Lattice3mfExporter {
public:
  // Writes the package to file and returns the number of beams left out because 3MF cannot hold
  // them (both ends at one node). Throws LatticeThreeMf::ThreeMfError on a failed write. The
  // caller checks beforehand that the lattice's positions and radii fit the format.
  static std::uint32_t Write(const LatticeNBModel& lattice, std::ostream& file);
};

#endif
