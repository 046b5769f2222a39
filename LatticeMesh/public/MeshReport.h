// What meshing a lattice produced and measured.
#ifndef LATTICEMESH_MESHREPORT_H
#define LATTICEMESH_MESHREPORT_H

#include "LatticeMeshExport.h"
#include "MeshCheck.h"

#include <cstdint>
#include <string>
#include <vector>

namespace LatticeMesh {

// What meshing produced and measured.
struct LATTICEMESH_API MeshReport {
  // The voxel size used.
  double VoxelSize = 0.0;
  // The peak estimated before rasterising (the tiles meshed at once and what is kept of the
  // mesh), the voxels of the band (each counted once), and the bytes of the largest tile's
  // field.
  std::uint64_t EstimatedBytes = 0;
  std::uint64_t ActiveVoxels = 0;
  std::uint64_t FieldBytes = 0;
  // The tiles meshed, their edge in voxels and how many were meshed at once (one tile: the
  // whole field at once).
  std::uint64_t Tiles = 0;
  std::uint32_t TileVoxels = 0;
  unsigned ConcurrentTiles = 0;
  // The mesh's triangles, enclosed volume and surface area.
  std::uint64_t Triangles = 0;
  double Volume = 0.0;
  double Area = 0.0;
  // The volume density is taken against (the box, or the caller's solid), and the density.
  double ReferenceVolume = 0.0;
  double RelativeDensity = 0.0;
  // Whether the mesh is closed and manifold.
  MeshCheck Check;
  // The adaptivity the extraction used: the settings', or 0 in tiles of a part and where merged
  // polygons did not meet across tiles.
  double Adaptivity = 0.0;
  // The triangles the extraction made, before small shells were dropped and before decimation.
  std::uint64_t ExtractedTriangles = 0;
  // Pieces apart from the body under the smallest volume kept, dropped, and their volume.
  std::uint64_t DroppedPieces = 0;
  double DroppedPieceVolume = 0.0;
  // Enclosed voids under the smallest void volume kept, filled, and their volume.
  std::uint64_t FilledVoids = 0;
  double FilledVoidVolume = 0.0;
  // The volume of every enclosed void left in the mesh (no path to the outside), largest first.
  std::vector<double> Voids;
  // The largest distance decimation was allowed to move the surface (0: not decimated).
  double MaxError = 0.0;
  // The largest distance of the decimated mesh from the field's zero surface, measured at every
  // vertex, edge midpoint and triangle centre (at most MaxError when decimated).
  double MeasuredError = 0.0;
  // The largest distance the volume balance then moved a vertex along its normal, on purpose:
  // by its triangles' mean depth, so that the surface straddles the field's zero surface.
  double BalanceShift = 0.0;

  // Warnings for the user, one line each without a trailing newline: more than one shell (with
  // the count of pieces and voids) and a mesh that is not closed and manifold.
  std::vector<std::string> Warnings() const;
};

} // namespace LatticeMesh

#endif
