// How a lattice is turned into a mesh: voxel size, band width, adaptivity, node spheres, memory.
#ifndef LATTICEMESH_MESHSETTINGS_H
#define LATTICEMESH_MESHSETTINGS_H

#include "LatticeMeshExport.h"
#include "SurfaceMesh.h"

#include <cstdint>

namespace LatticeMesh {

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
  // The memory the work may take, in bytes; 0 allows LatticeMemory::AvailableBytes().
  std::uint64_t MemoryLimit = 0;
  // Whether the field is built and meshed in tiles (bricks of voxels, each from the beams that
  // reach it, joined into one closed mesh) rather than as one field. In more than one tile a
  // Part's polygons are not merged (Adaptivity is taken as 0).
  bool Tiled = true;
  // The edge of a tile in voxels (rounded up to a multiple of 8); 0 takes the largest that fits
  // the memory limit and keeps the threads busy.
  std::uint32_t TileVoxels = 0;
  // The volume the relative density is taken against; 0 takes the part's, or without one the
  // lattice's bounding box.
  double SolidVolume = 0.0;
  // The largest distance, in voxels, that decimation may move the surface (quadric edge
  // collapse bounded by the distance of every removed vertex); 0 keeps every triangle of the
  // extraction.
  double MaxError = 0.25;
  // Pieces apart from the body whose volume is under this are dropped and counted; 0 takes one
  // voxel's volume, a negative value keeps them all.
  double MinPieceVolume = 0.0;
  // Enclosed voids whose volume is under this are filled and counted: pockets where beams meet
  // each other or the skin at a sharp angle, too narrow for the voxels to open to the outside;
  // 0 takes eight voxels' volume (a cube of two voxels), a negative value keeps them all.
  double MinVoidVolume = 0.0;
  // The part the lattice fills, a closed triangle soup (orientation free); empty for none. The
  // lattice is clipped to it, so the mesh lies within the part (to a voxel).
  SurfaceMesh Part;
  // With a part: the thickness of a solid skin inside its surface, united with the lattice; 0
  // for none (at least two voxels otherwise).
  double SkinThickness = 0.0;
  // With a skin: holes of this diameter through it at its lowest points along BuildDirection,
  // so that powder or resin can drain from the lattice's space.
  int DrainHoles = 0;
  double DrainDiameter = 0.0;
  double BuildDirection[3] = {0.0, 0.0, 1.0};
};

} // namespace LatticeMesh

#endif
