// How a lattice is turned into a mesh: voxel size, band width, adaptivity, node spheres, memory.
#ifndef LATTICEMESH_MESHSETTINGS_H
#define LATTICEMESH_MESHSETTINGS_H

#include "LatticeMeshExport.h"

#include <cstdint>
#include <functional>

namespace LatticeMesh {

// Called from the calling thread as work goes on: the stage ("rasterising", "meshing",
// "checking"), the steps done and the steps the stage has in all.
using ProgressCallback =
    std::function<void(const char* stage, std::uint64_t done, std::uint64_t total)>;

struct LATTICEMESH_API MeshSettings {
  // Edge of a voxel, in the lattice's units; 0 picks a quarter of the smallest beam radius.
  double VoxelSize = 0.0;
  // Half the width of the narrow band around the surface, in voxels (at least 1).
  double HalfWidth = 3.0;
  // From 0 (every voxel gets its own polygons) to 0.5 (flat regions merged into larger ones;
  // beyond it whole struts lose their shape): fewer polygons for the decimation to start from.
  // Up to 0.1 the decimated mesh keeps within MaxError of the beams; at 0.3 to 0.5 its polygons
  // reach farther (up to half a voxel) while its volume stays within 1 % of theirs.
  double Adaptivity = 0.1;
  // Whether each node carries a sphere of its radius (the largest beam end radius there).
  bool NodeSpheres = true;
  // The memory the work may take, in bytes; 0 allows half of the machine's physical memory.
  std::uint64_t MemoryLimit = 0;
  // The volume the relative density is taken against; 0 takes the lattice's bounding box.
  double SolidVolume = 0.0;
  // The largest distance, in voxels, that decimation may move the surface (quadric edge
  // collapse bounded by the distance of every removed vertex); 0 keeps every triangle of the
  // extraction.
  double MaxError = 0.25;
  // Pieces apart from the body and enclosed voids whose volume is under this are dropped (the
  // voids filled) and counted; 0 takes one voxel's volume, a negative value keeps them all.
  double MinPieceVolume = 0.0;
};

} // namespace LatticeMesh

#endif
