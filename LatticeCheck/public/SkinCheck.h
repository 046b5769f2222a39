// SkinCheck: a lattice inside a skinned part, meshed with its skin and drain holes, and checked
// for what the printer leaves behind: enclosed voids with no path to the outside (trapped powder
// or resin) and drain holes narrower than the profile allows.
#ifndef LATTICECHECK_SKINCHECK_H
#define LATTICECHECK_SKINCHECK_H

#include "LatticeCheckExport.h"
#include "PrinterProfile.h"

#include <array>
#include <cstdint>
#include <vector>

class LatticeNBModel;

namespace LatticeProgress {
class Interrupter;
}

namespace LatticeCheck {

struct SkinOptions {
  // The part the lattice fills, a closed triangle soup (orientation free): x, y, z per point and
  // three point indices per triangle.
  std::vector<float> PartPoints;
  std::vector<std::uint32_t> PartTriangles;
  // The thickness of the solid skin inside the part's surface (mm, at least two voxels).
  double SkinThickness = 0.0;
  // Holes of DrainDiameter (mm) through the skin at its lowest points along the build direction.
  int DrainHoles = 0;
  double DrainDiameter = 0.0;
  // The voxel the part is meshed at (mm); 0 picks the mesh library's default for the beams.
  double VoxelSize = 0.0;
  // The memory meshing may take, in bytes; 0 allows what the machine has available.
  std::uint64_t MemoryLimit = 0;
};

struct SkinResult {
  // The voxel the part was meshed at and the memory estimated before meshing.
  double VoxelSize = 0.0;
  std::uint64_t EstimatedBytes = 0;
  // The volume (mm3) of every enclosed void left with no path to the outside, largest first.
  std::vector<double> TrappedVoids;
  // The drain holes asked for and their diameter.
  int DrainHoles = 0;
  double DrainDiameter = 0.0;
  // Whether holes were asked for with a diameter under the profile's smallest drain hole.
  bool DrainTooSmall = false;
  // Whether nothing is trapped and the drain holes are wide enough.
  bool Passed() const { return TrappedVoids.empty() && !DrainTooSmall; }
};

// Whether this build can check skinned parts (it needs the mesh library).
LATTICECHECK_API bool SkinCheckAvailable();
// Meshes the lattice clipped to the part with its skin and drain holes along buildDirection
// (finite, not 0) and lists the voids left. The mesh library's memory estimate is taken before
// anything is allocated and refused over the limit. Throws CheckError with one line for bad
// options, a part or voxel the mesh library refuses, or a build without the mesh library;
// LatticeProgress::Interrupted when the interrupter asks to stop.
LATTICECHECK_API SkinResult CheckSkin(const LatticeNBModel& lattice, const PrinterProfile& profile,
                                      const std::array<double, 3>& buildDirection,
                                      const SkinOptions& options,
                                      LatticeProgress::Interrupter& progress);

} // namespace LatticeCheck

#endif
