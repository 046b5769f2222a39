/*
 * Meshes a lattice in tiles under a memory limit and returns the mesh together with its figures.
 * Settings, segments, part and reach are checked first, so that bad input throws before the tiled
 * work begins. TiledMesher then does the meshing, its figures are copied into the report, and the
 * joined mesh is checked and measured as a whole.
 */
#include "LatticeMeshing.h"

#include "AvailableMemory.h"
#include "BeamSolids.h"
#include "LatticeLevelSet.h"
#include "LatticeNBModel.h"
#include "MeshError.h"
#include "PartShaper.h"
#include "ProgressStage.h"
#include "TiledMesher.h"

#include <cmath>
#include <utility>

namespace LatticeMesh {

namespace {

void CheckMeshSettings(const MeshSettings& settings) {
  if (!(settings.MaxError >= 0.0) || !std::isfinite(settings.MaxError)) {
    throw MeshError("the largest error must be a finite number of voxels, at least 0");
  }
  // A volume of 0 or below is accepted here; only NaN and infinity are refused.
  if (!std::isfinite(settings.MinPieceVolume) || !std::isfinite(settings.MinVoidVolume)) {
    throw MeshError("the smallest piece and void volumes must be finite numbers");
  }
}

} // namespace

MeshResult MeshLattice(const LatticeNBModel& lattice, const MeshSettings& settings) {
  LatticeProgress::Interrupter quiet;
  return MeshLattice(lattice, settings, quiet);
}

MeshResult MeshLattice(const LatticeNBModel& lattice, const MeshSettings& settings,
                       LatticeProgress::Interrupter& progress) {
  CheckMeshSettings(settings);
  MeshReport figures;
  // Comes first because it also validates the band, the adaptivity and the voxel setting, and the
  // checks below need the resulting size.
  figures.VoxelSize = LatticeLevelSet::VoxelSizeFor(lattice, settings);
  const double voxel = figures.VoxelSize;
  const std::vector<BeamSolids::Segment> segments =
      BeamSolids::SegmentsOf(lattice, settings.NodeSpheres);
  if (segments.empty()) {
    throw MeshError("every beam of the lattice has a radius of 0: there is nothing to mesh");
  }
  PartShaper::Check(settings, voxel);
  BeamSolids::CheckReach(segments, voxel);
  // A limit of 0 stands for whatever memory is available at this moment.
  const std::uint64_t limit =
      settings.MemoryLimit > 0 ? settings.MemoryLimit : LatticeMemory::AvailableBytes();

  TiledMesher::Result tiled = TiledMesher::Mesh(segments, settings, voxel, limit, progress);
  SurfaceMesh mesh = std::move(tiled.Mesh);
  // Tested before the report is filled, so an empty mesh ends in an error and not in a result with
  // zero figures.
  if (mesh.NumTriangles() == 0) {
    throw MeshError("the mesh has no triangles: the voxel size is too coarse for the beams");
  }
  figures.EstimatedBytes = tiled.EstimatedBytes;
  figures.ActiveVoxels = tiled.ActiveVoxels;
  // The size of the largest tile's field, not the sum over the tiles.
  figures.FieldBytes = tiled.LargestTileBytes;
  figures.Tiles = tiled.Tiles;
  figures.TileVoxels = tiled.TileVoxels;
  figures.ConcurrentTiles = tiled.ConcurrentTiles;
  figures.ExtractedTriangles = tiled.ExtractedTriangles;
  figures.Adaptivity = tiled.Adaptivity;
  figures.DroppedPieces = tiled.DroppedPieces;
  figures.DroppedPieceVolume = tiled.DroppedPieceVolume;
  figures.FilledVoids = tiled.FilledVoids;
  figures.FilledVoidVolume = tiled.FilledVoidVolume;
  figures.Voids = std::move(tiled.Voids);
  // From voxels to a distance: 0.5 at voxel size 0.2 gives 0.1, and a setting of 0 gives 0.
  figures.MaxError = settings.MaxError * voxel;
  figures.MeasuredError = tiled.MeasuredError;
  figures.BalanceShift = tiled.BalanceShift;

  {
    // Bound to this block, so the stage ends before the result is returned.
    const LatticeProgress::ProgressStage checking(progress, "checking");
    progress.checkSteps(0, 1);
    figures.Check = CheckMesh(mesh);
    figures.Triangles = mesh.NumTriangles();
    figures.Volume = mesh.EnclosedVolume();
    figures.Area = mesh.SurfaceArea();
    // A stated solid volume wins over the part's own volume, and the lattice's bounding box is the
    // last resort.
    if (settings.SolidVolume > 0.0) {
      figures.ReferenceVolume = settings.SolidVolume;
    } else if (!settings.Part.Triangles.empty()) {
      figures.ReferenceVolume = std::fabs(settings.Part.EnclosedVolume());
    } else {
      double low[3];
      double high[3];
      lattice.GetBoundingBox(low, high);
      // A box of 10 by 10 by 5 gives 500, so a mesh volume of 100 is a relative density of 0.2.
      figures.ReferenceVolume = (high[0] - low[0]) * (high[1] - low[1]) * (high[2] - low[2]);
    }
    figures.RelativeDensity =
        figures.ReferenceVolume > 0.0 ? figures.Volume / figures.ReferenceVolume : 0.0;
    progress.checkSteps(1, 1);
  }
  return {std::move(mesh), std::move(figures)};
}

} // namespace LatticeMesh
