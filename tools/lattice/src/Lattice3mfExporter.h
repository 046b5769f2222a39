// Writes a lattice as a 3MF package with the beam lattice extension: one mesh object whose
// vertices are the nodes, in vertex order, and whose beams are the lattice's beams, in the
// order of the beam list, each with its start radius at its start node and its end radius at
// its end node.
//
// 3MF keeps positions as 32-bit floats, and lib3mf 1.x writes positions and radii with six
// decimals; node ids and beam ids are not kept (a reader numbers nodes and beams from 0).
#ifndef LATTICE_TOOL_LATTICE3MFEXPORTER_H
#define LATTICE_TOOL_LATTICE3MFEXPORTER_H

#include <cstdint>
#include <string>

class LatticeNBModel;

class Lattice3mfExporter {
public:
  // Writes the file (beside path, then renamed into place) and returns the number of beams left
  // out because 3MF cannot hold them (both ends at one node). Throws ToolError, writing nothing,
  // for a node or beam that 3MF cannot hold (LatticeFormatCheck::ThreeMf) or on a failed write.
  static std::uint32_t Write(const LatticeNBModel& lattice, const std::string& path);
};

#endif
