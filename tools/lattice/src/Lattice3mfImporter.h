// Reads the beam lattices of a 3MF package into one plain lattice.
#ifndef LATTICE_TOOL_LATTICE3MFIMPORTER_H
#define LATTICE_TOOL_LATTICE3MFIMPORTER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class LatticeNBModel;

class Lattice3mfImporter {
public:
  struct Report {
    // Mesh objects that had beams and were read.
    std::size_t Meshes = 0;
    // Beams the model refused because another beam already joins the same two nodes.
    std::uint32_t DuplicateBeams = 0;
  };

  // Every mesh object with beams gives all its vertices as nodes and its beams as beams (end 1
  // as the start, with its radius); node ids and beam ids count from 0 in file order, across the
  // objects. Positions and radii come back as the decimals the file holds (3MF keeps floats).
  // Build-item transforms are not applied. Throws ToolError when the file is missing, is not a
  // readable 3MF package, holds no beam lattice, or has a beam at a vertex it lacks.
  static std::unique_ptr<LatticeNBModel> Read(const std::string& path, Report& report);
};

#endif
