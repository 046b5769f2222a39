/*
 * Meshes a lattice as one single field and fills a report along the way. The extracted surface is
 * sorted into pieces and voids, moved onto the field's surface, decimated if an error is allowed,
 * and balanced in volume. These steps share one field, which is released before the finished mesh
 * is checked and measured.
 */
#include "LatticeMesher.h"

#include "LatticeLevelSet.h"
#include "LatticeNBModel.h"
#include "MeshError.h"
#include "ShellSorter.h"

#include <cmath>
#include <sstream>

namespace LatticeMesh {

namespace {

void CheckMeshSettings(const MeshSettings& settings) {
  if (!(settings.MaxError >= 0.0) || !std::isfinite(settings.MaxError)) {
    throw MeshError("the largest error must be a finite number of voxels, at least 0");
  }
  // Only finiteness is asked for: 0 selects a default in Mesh, and a negative volume goes on to
  // the sorter unchanged.
  if (!std::isfinite(settings.MinPieceVolume) || !std::isfinite(settings.MinVoidVolume)) {
    throw MeshError("the smallest piece and void volumes must be finite numbers");
  }
}

} // namespace

SurfaceMesh LatticeMesher::Mesh(const LatticeNBModel& lattice, const MeshSettings& settings,
                                Report& report, const ProgressCallback& progress) {
  // Cleared before anything can throw, so a reused report keeps no figures from an earlier run.
  report = Report();
  CheckMeshSettings(settings);
  report.VoxelSize = LatticeLevelSet::VoxelSizeFor(lattice, settings);
  report.EstimatedBytes = LatticeLevelSet::EstimateBytes(lattice, report.VoxelSize, settings);
  const double voxel = report.VoxelSize;
  // Exactly 0 means the default of one voxel's volume, and eight voxels for voids: at voxel size
  // 0.5 that is 0.125 and 1.0.
  const double minPiece =
      settings.MinPieceVolume == 0.0 ? voxel * voxel * voxel : settings.MinPieceVolume;
  const double minVoid =
      settings.MinVoidVolume == 0.0 ? 8.0 * voxel * voxel * voxel : settings.MinVoidVolume;
  SurfaceMesh mesh;
  {
    // The enclosing block ends the field's life, and frees its memory, before the mesh is checked.
    const LatticeLevelSet field = LatticeLevelSet::Rasterise(lattice, settings, progress);
    report.ActiveVoxels = field.ActiveVoxels();
    report.FieldBytes = field.MemoryBytes();
    SurfaceMesh extracted = field.Extract(settings.Adaptivity, progress);
    report.ExtractedTriangles = extracted.NumTriangles();
    ShellSorter::Sorted sorted = ShellSorter::Sort(extracted, minPiece, minVoid);
    // The unsorted mesh is no longer needed; emptying it keeps it from sitting beside the later
    // copies.
    extracted = SurfaceMesh();
    report.DroppedPieces = sorted.DroppedPieces;
    report.DroppedPieceVolume = sorted.DroppedPieceVolume;
    report.FilledVoids = sorted.FilledVoids;
    report.FilledVoidVolume = sorted.FilledVoidVolume;
    report.Voids = std::move(sorted.Voids);
    mesh = field.OnSurface(std::move(sorted.Mesh));
    if (settings.MaxError > 0.0 && mesh.NumTriangles() > 0) {
      // The setting counts voxels and the report holds a distance: 0.25 at voxel size 0.2 gives
      // 0.05. Without decimation the reported value keeps its initial state.
      report.MaxError = settings.MaxError * voxel;
      mesh = field.Decimated(mesh, report.MaxError, progress);
    }
    // Balancing follows the decimation because collapsing edges can change the volume, and the
    // error is measured last so that it describes the mesh returned.
    mesh = field.VolumeBalanced(std::move(mesh));
    report.MeasuredError = field.LargestDeviation(mesh);
  }
  if (mesh.NumTriangles() == 0) {
    throw MeshError("the mesh has no triangles: the voxel size is too coarse for the beams");
  }
  if (progress) {
    progress("checking", 0, 1);
  }
  report.Check = MeshCheck::Of(mesh);
  report.Triangles = mesh.NumTriangles();
  report.Volume = mesh.EnclosedVolume();
  report.Area = mesh.SurfaceArea();
  if (settings.SolidVolume > 0.0) {
    report.ReferenceVolume = settings.SolidVolume;
  } else if (!settings.Part.Triangles.empty()) {
    // A part wound inwards encloses a negative volume, hence the absolute value.
    report.ReferenceVolume = std::fabs(settings.Part.EnclosedVolume());
  } else {
    double low[3];
    double high[3];
    lattice.GetBoundingBox(low, high);
    report.ReferenceVolume = (high[0] - low[0]) * (high[1] - low[1]) * (high[2] - low[2]);
  }
  // A flat lattice has a bounding box of volume 0; the density is then reported as 0 instead of
  // dividing by it.
  report.RelativeDensity =
      report.ReferenceVolume > 0.0 ? report.Volume / report.ReferenceVolume : 0.0;
  if (progress) {
    progress("checking", 1, 1);
  }
  return mesh;
}

std::vector<std::string> LatticeMesher::Report::Warnings() const {
  std::vector<std::string> warnings;
  if (Check.Shells > 1) {
    const std::uint64_t voids = Voids.size();
    std::ostringstream text;
    // Voids count among the shells, so 5 shells with 2 voids read as 3 separate pieces and 2
    // enclosed voids.
    text << "the mesh has " << Check.Shells << " shells: " << Check.Shells - voids
         << (Check.Shells - voids == 1 ? " piece" : " separate pieces") << " and " << voids
         << (voids == 1 ? " enclosed void" : " enclosed voids");
    warnings.push_back(text.str());
  }
  if (!Check.IsClosedManifold()) {
    warnings.push_back("the mesh is " + Check.Describe());
  }
  return warnings;
}

} // namespace LatticeMesh
