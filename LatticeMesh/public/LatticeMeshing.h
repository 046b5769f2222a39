// A lattice as one printable mesh: rasterised, extracted, checked and measured in one call.
#ifndef LATTICEMESH_LATTICEMESHING_H
#define LATTICEMESH_LATTICEMESHING_H

#include "Interrupter.h"
#include "LatticeMeshExport.h"
#include "MeshCheck.h"
#include "MeshSettings.h"
#include "SurfaceMesh.h"

#include <cstdint>
#include <string>
#include <vector>

class LatticeNBModel;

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

// A lattice's mesh and what meshing produced and measured.
struct MeshResult {
  SurfaceMesh Mesh;
  MeshReport Report;
};

// Meshes lattice in tiles (or as one field, settings.Tiled): per tile its field from the beams
// that reach it, its surface extracted, moved onto the zero surface and decimated within the
// largest error, tile borders kept; then the tiles joined, the volume balanced, shells under
// the smallest volumes dropped or filled, the mesh checked and measured into the report. Runs as
// the stages "meshing" (a step per tile) and "checking" of progress, whose check throws
// LatticeProgress::Interrupted (nothing is returned then). Throws
// MeshError for bad settings or lattices (see LatticeLevelSet::Rasterise), when no tile fits
// the memory limit, and for a mesh left without triangles.
LATTICEMESH_API MeshResult MeshLattice(const LatticeNBModel& lattice, const MeshSettings& settings,
                                       LatticeProgress::Interrupter& progress);
// The same without progress.
LATTICEMESH_API MeshResult MeshLattice(const LatticeNBModel& lattice, const MeshSettings& settings);

} // namespace LatticeMesh

#endif
