// A lattice as one printable mesh: rasterised, extracted, checked and measured in one call.
#ifndef LATTICEMESH_LATTICEMESHER_H
#define LATTICEMESH_LATTICEMESHER_H

#include "LatticeMeshExport.h"
#include "MeshCheck.h"
#include "MeshSettings.h"
#include "SurfaceMesh.h"

#include <cstdint>

class LatticeNBModel;

namespace LatticeMesh {

class LATTICEMESH_API LatticeMesher {
public:
  // What meshing produced and measured.
  struct Report {
    // The voxel size used.
    double VoxelSize = 0.0;
    // The estimate made before rasterising, and the field's voxels and bytes afterwards.
    std::uint64_t EstimatedBytes = 0;
    std::uint64_t ActiveVoxels = 0;
    std::uint64_t FieldBytes = 0;
    // The mesh's triangles, enclosed volume and surface area.
    std::uint64_t Triangles = 0;
    double Volume = 0.0;
    double Area = 0.0;
    // The volume density is taken against (the box, or the caller's solid), and the density.
    double ReferenceVolume = 0.0;
    double RelativeDensity = 0.0;
    // Whether the mesh is closed and manifold.
    MeshCheck Check;
  };

  // Rasterises lattice, extracts its surface, checks and measures it into report. Throws
  // MeshError (see LatticeLevelSet::Rasterise).
  static SurfaceMesh Mesh(const LatticeNBModel& lattice, const MeshSettings& settings,
                          Report& report, const ProgressCallback& progress = ProgressCallback());
};

} // namespace LatticeMesh

#endif
