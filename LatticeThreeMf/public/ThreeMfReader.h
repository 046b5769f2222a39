// Reading 3MF packages: the beam lattices of the build as one lattice, or the meshes of the
// build as one solid. Either way the package is counted before lib3mf expands it (every
// placement through build items and components, saturating) and refused with the figures when
// the expanded model would not fit in the memory budget; relationships that name a part the
// package does not hold (a thumbnail some writers name and leave out) are dropped with a warning.
#ifndef LATTICETHREEMF_THREEMFREADER_H
#define LATTICETHREEMF_THREEMFREADER_H

#include "Interrupter.h"
#include "LatticeThreeMfExport.h"
#include "TriangleMesh.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class LatticeNBModel;

namespace LatticeThreeMf {

// What reading a package as a lattice found beside the lattice.
struct LATTICETHREEMF_API LatticeReadReport {
  // Placements in the build of mesh objects with beams, each read once.
  std::size_t Meshes = 0;
  // Mesh objects with beams that no build item places, left out.
  std::size_t UnplacedMeshes = 0;
  // Beams the model refused because another beam already joins the same two nodes.
  std::uint64_t DuplicateBeams = 0;
  // Beam radii in the file that lib3mf reads as the lattice's radius (NaN, negative or at
  // least a billion), and radii of zero, which it keeps.
  std::uint64_t ReplacedRadii = 0;
  std::uint64_t ZeroRadii = 0;
  // Nodes whose coordinates are not finite.
  std::uint64_t NonFiniteNodes = 0;
};

// Where a reader sends a warning as it finds it (before it may go on to refuse the package): one
// line naming the file, for the host to show. The readers warn about the parts the package names
// and does not hold. An empty sink drops them.
using WarningSink = std::function<void(const std::string&)>;

// A package read as a lattice.
struct LATTICETHREEMF_API LatticeRead {
  LatticeRead();
  LatticeRead(LatticeRead&&) noexcept;
  LatticeRead& operator=(LatticeRead&&) noexcept;
  ~LatticeRead();

  std::unique_ptr<LatticeNBModel> Lattice;
  LatticeReadReport Report;
};

// Every placement of a mesh object with beams by the build (a build item, through any
// components) gives all the mesh's vertices as nodes, mapped by the placement's transform, and
// its beams as beams (end 1 as the start, with its radius, scaled by the cube root of the
// transform's volume factor); node ids and beam ids count from 0 in build order. Positions and
// radii come back as the decimals the file holds (3MF keeps floats). Throws ThreeMfError (a
// LatticeDesign::DesignError) when the file is missing or not a regular file, is not a readable
// 3MF package, holds no placed beam lattice, or has a beam at a vertex it lacks;
// LatticeMemory::InsufficientMemory, naming the counts, when it is too large for the memory
// available; LatticeProgress::Interrupted when progress asks to stop.
LATTICETHREEMF_API LatticeRead ReadLattice(const std::string& path,
                                           LatticeProgress::Interrupter& progress,
                                           const WarningSink& warn = WarningSink());
// The same for a package in memory; name names it in messages.
LATTICETHREEMF_API LatticeRead ReadLatticeBytes(std::vector<std::uint8_t> package,
                                                const std::string& name,
                                                LatticeProgress::Interrupter& progress,
                                                const WarningSink& warn = WarningSink());

// The triangles of every placement of a mesh object by the build (each build item's mesh, or
// the meshes of its components, with their transforms), all in one mesh. The mesh is not
// checked for being closed (TriangleMesh::Check). Throws as ReadLattice does, and ThreeMfError
// when the build places no triangle.
LATTICETHREEMF_API LatticeDesign::TriangleMesh ReadSolid(const std::string& path,
                                                         LatticeProgress::Interrupter& progress,
                                                         const WarningSink& warn = WarningSink());
// The same for a package in memory; name names it in messages.
LATTICETHREEMF_API LatticeDesign::TriangleMesh
ReadSolidBytes(std::vector<std::uint8_t> package, const std::string& name,
               LatticeProgress::Interrupter& progress, const WarningSink& warn = WarningSink());

} // namespace LatticeThreeMf

#endif
