// The solid of a lattice as a narrow-band signed distance field: every beam the exact distance of
// its round cone (the spheres of its end radii joined by the cone tangent to both), united by the
// minimum. Only voxels near the surface are stored; the field's own types stay inside the library.
#ifndef LATTICEMESH_LATTICELEVELSET_H
#define LATTICEMESH_LATTICELEVELSET_H

#include "LatticeMeshExport.h"
#include "MeshSettings.h"
#include "SurfaceMesh.h"

#include <cstdint>
#include <memory>

class LatticeNBModel;

namespace LatticeMesh {

class LATTICEMESH_API LatticeLevelSet {
public:
  // Rasterises every beam of lattice (and, when asked, a sphere at every node), the beams split
  // over the threads of the task scheduler. Throws MeshError when the lattice has no beam, holds
  // a coordinate or radius that is not finite, or when the estimated memory exceeds the limit
  // (the message gives the estimate and a voxel size that would fit).
  static LatticeLevelSet Rasterise(const LatticeNBModel& lattice, const MeshSettings& settings,
                                   const ProgressCallback& progress = ProgressCallback());

  // The voxel size settings ask for, or a quarter of the smallest beam radius for 0. Throws
  // MeshError for a lattice without beams or a size that is not positive and finite.
  static double VoxelSizeFor(const LatticeNBModel& lattice, const MeshSettings& settings);
  // The bytes rasterising and meshing lattice at voxelSize would take, estimated from the
  // beams' surface area before anything is allocated.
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
  SurfaceMesh Extract(double adaptivity,
                      const ProgressCallback& progress = ProgressCallback()) const;

private:
  class State;
  explicit LatticeLevelSet(std::unique_ptr<State> state);
  std::unique_ptr<State> Field;
};

} // namespace LatticeMesh

#endif
