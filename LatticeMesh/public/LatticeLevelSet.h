// The solid of a lattice as a narrow-band signed distance field: every beam the exact distance of
// its round cone (the spheres of its end radii joined by the cone tangent to both), united by the
// minimum. Only voxels near the surface are stored; the field's own types stay inside the library.
#ifndef LATTICEMESH_LATTICELEVELSET_H
#define LATTICEMESH_LATTICELEVELSET_H

#include "Interrupter.h"
#include "LatticeMeshExport.h"
#include "MeshSettings.h"
#include "SurfaceMesh.h"

#include <cstdint>
#include <memory>

class LatticeNBModel;

namespace LatticeMesh {

class LATTICEMESH_API LatticeLevelSet {
public:
  // Rasterises every beam of lattice (and, when asked, a sphere at every node) into one field,
  // the beams split over the threads of the task scheduler, as the stage "rasterising" of
  // progress (its check throws LatticeProgress::Interrupted). Throws MeshError when the lattice
  // has no beam, holds a coordinate or radius that is not finite, or when the estimated memory
  // exceeds the limit (the message gives the estimate and points to meshing in tiles).
  static LatticeLevelSet Rasterise(const LatticeNBModel& lattice, const MeshSettings& settings,
                                   LatticeProgress::Interrupter& progress);
  // The same without progress.
  static LatticeLevelSet Rasterise(const LatticeNBModel& lattice, const MeshSettings& settings);

  // The voxel size settings ask for, or a quarter of the smallest beam radius for 0. Throws
  // MeshError for a lattice without beams or a size that is not positive and finite.
  static double VoxelSizeFor(const LatticeNBModel& lattice, const MeshSettings& settings);
  // The bytes rasterising and meshing lattice at voxelSize as one field would take, estimated
  // from the beams' surface area before anything is allocated.
  static std::uint64_t EstimateBytes(const LatticeNBModel& lattice, double voxelSize,
                                     const MeshSettings& settings);

  LatticeLevelSet(LatticeLevelSet&& other) noexcept;
  LatticeLevelSet& operator=(LatticeLevelSet&& other) noexcept;
  ~LatticeLevelSet();

  // The edge of a voxel.
  double VoxelSize() const;
  // The voxels stored with their own distance: those within the band around the surface.
  std::uint64_t ActiveVoxels() const;
  // The bytes the field holds.
  std::uint64_t MemoryBytes() const;

  // The zero surface as a closed triangle mesh oriented outwards (quads split along their
  // shorter diagonal). adaptivity from 0 to 1 merges flat regions into larger polygons.
  SurfaceMesh Extract(double adaptivity) const;

  // mesh with every vertex moved onto the zero surface along the field's gradient (two Newton
  // steps on the field interpolated between voxels), where the extraction leaves it inside
  // convex surfaces by a fraction of a voxel.
  SurfaceMesh OnSurface(SurfaceMesh mesh) const;
  // mesh (its vertices on the zero surface) with every vertex moved along its normal by the
  // mean depth of its triangles below the surface, each taken at the triangle's edge midpoints
  // (exact for a surface that is quadratic over the triangle): flat triangles cut inside curved
  // surfaces, and the enclosed volume falls short by their depth unless so balanced.
  SurfaceMesh VolumeBalanced(SurfaceMesh mesh) const;
  // mesh (closed and manifold, its vertices on the surface) with its edges collapsed, least
  // quadric error first, as long as every triangle changed stays within maxError of the zero
  // surface (the field at its centre and edge midpoints) and no normal turns by more than 60
  // degrees. The result is closed and manifold, its vertices a subset of mesh's. Throws
  // MeshError for a maxError that is not positive and finite.
  SurfaceMesh Decimated(const SurfaceMesh& mesh, double maxError) const;
  // The largest distance from the zero surface, as the field gives it, of mesh's vertices and
  // its triangles' centres and edge midpoints.
  double LargestDeviation(const SurfaceMesh& mesh) const;

private:
  class State;
  explicit LatticeLevelSet(std::unique_ptr<State> state);
  std::unique_ptr<State> Field;
};

} // namespace LatticeMesh

#endif
