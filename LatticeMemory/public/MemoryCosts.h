// What the structures the libraries build cost in heap memory, for the estimates every job
// makes before it allocates. Each figure is checked against the heap actually used by a test of
// the library that owns the structure (glibc, 64-bit), within 25 %.
#ifndef LATTICEMEMORY_MEMORYCOSTS_H
#define LATTICEMEMORY_MEMORYCOSTS_H

#include "LatticeMemoryExport.h"

#include <cstdint>

namespace LatticeMemory {

// A node of a LatticeNBModel: its vertex record, out-edge set header and id-table entry.
constexpr std::uint64_t BytesPerNode = 96;
// A beam of a LatticeNBModel: its edge record and one entry in each end's out-edge set.
constexpr std::uint64_t BytesPerBeam = 200;
// A triangle of a solid read for filling (LatticeDesign's TriangleMesh and the MeshSolid's
// search tree over it), with the share of vertices a closed mesh has per triangle.
constexpr std::uint64_t BytesPerTriangle = 150;
// A voxel of the band a mesh is extracted from: the field's leaves (with their inactive
// voxels), the meshing pass's own grids and the mesh it returns, at the peak. Measured on
// blocks of thin beams; where thick beams overlap at the nodes, the surface area the estimate
// starts from counts the overlaps, and the estimate errs high.
constexpr double BytesPerBandVoxel = 27.0;
// A voxel inside the beams, which stays in the leaves until the field is pruned.
constexpr double BytesPerInsideVoxel = 4.5;

// count * each, saturating at UINT64_MAX instead of wrapping: an estimate past 2^64 is simply
// too large.
LATTICEMEMORY_API std::uint64_t Times(std::uint64_t count, std::uint64_t each);
// a + b, saturating at UINT64_MAX.
LATTICEMEMORY_API std::uint64_t Plus(std::uint64_t a, std::uint64_t b);
// The bytes a LatticeNBModel of that many nodes and beams holds, saturating.
LATTICEMEMORY_API std::uint64_t ModelBytes(std::uint64_t nodes, std::uint64_t beams);

} // namespace LatticeMemory

#endif
