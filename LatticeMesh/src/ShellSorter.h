// The shells of a closed mesh sorted into the body, small pieces apart from it and voids inside
// it, by the sign and size of the volume each shell encloses.
#ifndef LATTICEMESH_SHELLSORTER_H
#define LATTICEMESH_SHELLSORTER_H

#include "SurfaceMesh.h"

#include <cstdint>
#include <vector>

namespace LatticeMesh {

namespace ShellSorter {

// What sorting left and took away.
struct Sorted {
  // The mesh without the shells dropped, its vertices renumbered.
  SurfaceMesh Mesh;
  // Shells of positive volume under the threshold, dropped, and their volume in all.
  std::uint64_t DroppedPieces = 0;
  double DroppedPieceVolume = 0.0;
  // Shells of negative volume (the walls of voids) under the threshold, dropped so that the void
  // is filled, and the volume filled in all.
  std::uint64_t FilledVoids = 0;
  double FilledVoidVolume = 0.0;
  // The volume of every void kept, largest first.
  std::vector<double> Voids;
  // For each vertex of Mesh, its index in the mesh sorted.
  std::vector<std::uint32_t> Kept;
};

// Splits mesh into shells (triangles joined through shared vertices) and drops every piece
// whose volume is under minPiece, keeping always the largest, and every void wall whose volume
// is under minVoid in size. Where open is not empty (one flag per vertex), a shell with an open
// vertex is part of a larger surface: it is kept, and neither counted nor listed.
Sorted Sort(const SurfaceMesh& mesh, double minPiece, double minVoid,
            const std::vector<bool>& open = std::vector<bool>());

} // namespace ShellSorter

} // namespace LatticeMesh

#endif
