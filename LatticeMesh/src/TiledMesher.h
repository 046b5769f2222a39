// A lattice's solid meshed in tiles: space cut into bricks of voxels, each brick's field built
// from only the beams that reach it (with a halo of the band's width around it), its surface
// extracted, fitted and decimated on its own, and the bricks' pieces joined at vertices they share
// exactly, into one closed mesh. The memory limit chooses the bricks' size and how many are
// meshed at once, so the whole field is never held.
#ifndef LATTICEMESH_TILEDMESHER_H
#define LATTICEMESH_TILEDMESHER_H

#include "BeamSolids.h"
#include "Interrupter.h"
#include "MeshSettings.h"
#include "SurfaceMesh.h"

#include <cstdint>
#include <vector>

namespace LatticeMesh {

namespace TiledMesher {

// The mesh and what making it measured.
struct Result {
  SurfaceMesh Mesh;
  // The bricks meshed (those with any surface), their edge in voxels, and how many were meshed
  // at once.
  std::uint64_t Tiles = 0;
  std::uint32_t TileVoxels = 0;
  unsigned ConcurrentTiles = 0;
  // The peak estimated before any brick was built, the active voxels of all bricks (each
  // counted once) and the bytes of the largest brick's field.
  std::uint64_t EstimatedBytes = 0;
  std::uint64_t ActiveVoxels = 0;
  std::uint64_t LargestTileBytes = 0;
  // The adaptivity the extraction used: the settings', or 0 for tiles of a part and where
  // merged polygons did not meet across tiles.
  double Adaptivity = 0.0;
  // The triangles extracted before shells were sorted and the mesh decimated.
  std::uint64_t ExtractedTriangles = 0;
  // The largest distance of the decimated mesh from the zero surface (vertices, edge midpoints,
  // centres), and the largest distance the volume balance then moved a vertex.
  double MeasuredError = 0.0;
  double BalanceShift = 0.0;
  // As MeshReport has them.
  std::uint64_t DroppedPieces = 0;
  double DroppedPieceVolume = 0.0;
  std::uint64_t FilledVoids = 0;
  double FilledVoidVolume = 0.0;
  std::vector<double> Voids;
};

// Meshes segments (and the part of settings) at voxel within limit bytes: in bricks of
// settings.TileVoxels, or of the largest size that fits and keeps the threads busy for 0, or as
// one brick when settings.Tiled is false. Runs as the stage "meshing" of progress, one step a
// brick; its check throws LatticeProgress::Interrupted, leaving nothing behind. Throws MeshError
// when no brick size fits the limit (or the one brick asked for does not).
Result Mesh(const std::vector<BeamSolids::Segment>& segments, const MeshSettings& settings,
            double voxel, std::uint64_t limit, LatticeProgress::Interrupter& progress);

} // namespace TiledMesher

} // namespace LatticeMesh

#endif
