#include "LatticeMesher.h"

#include "LatticeLevelSet.h"
#include "LatticeNBModel.h"

namespace LatticeMesh {

SurfaceMesh LatticeMesher::Mesh(const LatticeNBModel& lattice, const MeshSettings& settings,
                                Report& report, const ProgressCallback& progress) {
  report = Report();
  report.VoxelSize = LatticeLevelSet::VoxelSizeFor(lattice, settings);
  report.EstimatedBytes = LatticeLevelSet::EstimateBytes(lattice, report.VoxelSize, settings);
  SurfaceMesh mesh;
  {
    const LatticeLevelSet field = LatticeLevelSet::Rasterise(lattice, settings, progress);
    report.ActiveVoxels = field.ActiveVoxels();
    report.FieldBytes = field.MemoryBytes();
    mesh = field.Extract(settings.Adaptivity, progress);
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
  } else {
    double low[3];
    double high[3];
    lattice.GetBoundingBox(low, high);
    report.ReferenceVolume = (high[0] - low[0]) * (high[1] - low[1]) * (high[2] - low[2]);
  }
  report.RelativeDensity =
      report.ReferenceVolume > 0.0 ? report.Volume / report.ReferenceVolume : 0.0;
  if (progress) {
    progress("checking", 1, 1);
  }
  return mesh;
}

} // namespace LatticeMesh
