/*
 * Meshes a lattice together with the skin of its part in order to find the voids trapped inside,
 * and keeps only the report of them, not the mesh. The options are checked, copied into mesh
 * settings and run as one named stage on the interrupter. Voxel size and memory estimate are
 * worked out first and returned with the voids. A MeshError leaves as a CheckError, while other
 * exceptions pass through as they are; the stage is closed in either case.
 */
#include "SkinCheck.h"

#include "CheckError.h"

#include "Interrupter.h"
#include "LatticeLevelSet.h"
#include "LatticeMeshing.h"
#include "MeshError.h"
#include "MeshSettings.h"

#include <cmath>
#include <string>

namespace LatticeCheck {

namespace {

// Calls end() on the interrupter however meshing leaves.
class StageScope {
public:
  explicit StageScope(LatticeProgress::Interrupter& progress) : Progress(progress) {
    Progress.start("meshing the skinned part");
  }
  ~StageScope() { Progress.end(); }
  // A copy would call end() a second time for a single start().
  StageScope(const StageScope&) = delete;
  StageScope& operator=(const StageScope&) = delete;

private:
  LatticeProgress::Interrupter& Progress;
};

void CheckOptionsOf(const SkinOptions& options) {
  // Both lists are flat, so a whole number of points or triangles means a size divisible by three.
  if (options.PartTriangles.empty() || options.PartPoints.size() % 3 != 0 ||
      options.PartTriangles.size() % 3 != 0) {
    throw CheckError("a skinned part needs a part: points as x, y, z and triangles as three "
                     "point indices each");
  }
  if (!std::isfinite(options.SkinThickness) || !(options.SkinThickness > 0.0)) {
    throw CheckError("the skin thickness must be a finite length over 0");
  }
  if (options.DrainHoles < 0) {
    throw CheckError("the number of drain holes must be at least 0");
  }
  // Without holes the diameter is not looked at and may hold any value.
  if (options.DrainHoles > 0 &&
      (!std::isfinite(options.DrainDiameter) || !(options.DrainDiameter > 0.0))) {
    throw CheckError("drain holes need a finite diameter over 0");
  }
  // Zero is let through here, unlike the skin thickness.
  if (!std::isfinite(options.VoxelSize) || options.VoxelSize < 0.0) {
    throw CheckError("the voxel size must be a finite length of at least 0");
  }
}

} // namespace

bool SkinCheckAvailable() {
  return true;
}

SkinResult CheckSkin(const LatticeNBModel& lattice, const PrinterProfile& profile,
                     const std::array<double, 3>& buildDirection, const SkinOptions& options,
                     LatticeProgress::Interrupter& progress) {
  CheckOptionsOf(options);
  LatticeMesh::MeshSettings settings;
  settings.VoxelSize = options.VoxelSize;
  settings.MemoryLimit = options.MemoryLimit;
  settings.Part.Points = options.PartPoints;
  settings.Part.Triangles = options.PartTriangles;
  settings.SkinThickness = options.SkinThickness;
  settings.DrainHoles = options.DrainHoles;
  settings.DrainDiameter = options.DrainDiameter;
  for (int c = 0; c < 3; ++c) {
    settings.BuildDirection[c] = buildDirection[static_cast<std::size_t>(c)];
  }
  // Only the voids are wanted: the extracted mesh is not decimated.
  settings.MaxError = 0.0;

  SkinResult result;
  result.DrainHoles = options.DrainHoles;
  result.DrainDiameter = options.DrainDiameter;
  // Sets a flag rather than refusing. The comparison is strict: against a minimum of 2.0, holes of
  // 1.5 are too small and holes of 2.0 are not.
  result.DrainTooSmall =
      options.DrainHoles > 0 && options.DrainDiameter < profile.MinDrainHoleDiameter;

  // Declared outside the try block, so it lives until the function is left, by return or by the
  // exception thrown in the handler.
  const StageScope scope(progress);
  try {
    // Rasterising refuses work whose estimate exceeds the memory limit before it allocates.
    result.VoxelSize = LatticeMesh::LatticeLevelSet::VoxelSizeFor(lattice, settings);
    result.EstimatedBytes =
        LatticeMesh::LatticeLevelSet::EstimateBytes(lattice, result.VoxelSize, settings);
    result.TrappedVoids = LatticeMesh::MeshLattice(lattice, settings, progress).Report.Voids;
  } catch (const LatticeMesh::MeshError& error) {
    throw CheckError(std::string("cannot mesh the skinned part: ") + error.what());
  }
  return result;
}

} // namespace LatticeCheck
