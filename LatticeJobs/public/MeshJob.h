// The mesh job: a lattice as one closed triangle mesh (optionally clipped to a part, with a skin
// and drain holes), measured against the one relative density, and written as binary STL, 3MF
// or an SVG picture; without an output file it is only measured (`info --volume`).
#ifndef LATTICEJOBS_MESHJOB_H
#define LATTICEJOBS_MESHJOB_H

#include "LatticeJobsExport.h"
#include "ReportTable.h"

#include "Interrupter.h"
#include "LatticeMeshing.h"
#include "LatticeNBModel.h"
#include "MeshSettings.h"
#include "SurfaceMesh.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace LatticeJobs {

struct MeshOptions {
  // The lattice file RunMesh reads, and the mesh file it writes: .stl (binary STL), .3mf or .svg
  // by the extension; empty: the mesh is measured and not written.
  std::string Input;
  std::string Output;
  // The voxel's edge (0: a quarter of the smallest beam radius), the narrow band's half width in
  // voxels, and how far flat regions are merged (0 to 0.5).
  double Voxel = 0.0;
  double HalfWidth = LatticeMesh::MeshSettings().HalfWidth;
  double Adaptivity = LatticeMesh::MeshSettings().Adaptivity;
  // A sphere of its radius at every node.
  bool NodeSpheres = true;
  // 3MF only: a beam lattice with the mesh as its representation, in place of the mesh alone.
  bool BeamLattice = false;
  // How far decimation may move the surface, in voxels (0: no decimation); pieces and voids of
  // a smaller volume are dropped or filled (0: the mesher's default, negative: all kept).
  double MaxError = LatticeMesh::MeshSettings().MaxError;
  double MinPieceVolume = LatticeMesh::MeshSettings().MinPieceVolume;
  double MinVoidVolume = LatticeMesh::MeshSettings().MinVoidVolume;
  // The part the lattice is clipped to: a file (.stl or .3mf), or else the triangles of
  // PartMesh when it has any; neither for none.
  std::string Part;
  LatticeMesh::SurfaceMesh PartMesh;
  // With a part: a solid skin this thick inside its surface (0: none), and drain holes through
  // it at its lowest points along BuildDirection.
  double SkinThickness = 0.0;
  int DrainHoles = 0;
  double DrainDiameter = 0.0;
  std::array<double, 3> BuildDirection{0.0, 0.0, 1.0};
  // Meshed in tiles of this edge in voxels (0: the largest that fits the budget), or the whole
  // field at once.
  bool Tiled = true;
  std::uint32_t TileVoxels = 0;
  // The bytes the work may take (0: the memory budget, LatticeMemory::AvailableBytes).
  std::uint64_t MemoryLimit = 0;
  // The volume the relative density is taken against; unset: the part's where there is one,
  // else the nodes' box.
  std::optional<double> PartVolume;
  // What the binary STL's header says.
  std::string StlHeader = "lattice mesh, binary STL";
};

// What the mesh will be built at and the memory it may take, before anything is allocated.
struct MeshPlan {
  std::uint64_t Nodes = 0;
  std::uint64_t Beams = 0;
  double VoxelSize = 0.0;
  // The bytes of meshing the whole field at once, and the budget the tiles are cut to fit.
  std::uint64_t UntiledBytes = 0;
  std::uint64_t BudgetBytes = 0;
};

struct MeshReport {
  std::string Input;
  std::string Output;
  // What was written: "binary STL", "3MF mesh", "3MF beam lattice with its mesh", "SVG picture
  // of the mesh", or empty when nothing was.
  std::string Format;
  MeshPlan Plan;
  // The mesher's figures: voxel, tiles, triangles, volume, area, the shells dropped or filled,
  // decimation's bounds and the closed-manifold check.
  LatticeMesh::MeshReport Mesher;
  // The one relative density: the lattice's solid (the union of the round cones, overlaps
  // counted once) over ReferenceVolume, the part's volume where the mesh is clipped to a part
  // (or PartVolume), else the nodes' box; and the meshed volume over the same reference.
  double ReferenceVolume = 0.0;
  bool AgainstPart = false;
  double SolidVolume = 0.0;
  double RelativeDensity = 0.0;
  double MeshedDensity = 0.0;
  // Beams with both ends at one node left out of a 3MF beam lattice (the mesh has them).
  std::uint64_t LeftOutBeams = 0;
  // Lines for the host to warn with: what the part's reader passed over, beams left out, and a
  // mesh of more than one shell or not closed and manifold.
  std::vector<std::string> Warnings;
};

struct MeshedLattice {
  LatticeMesh::SurfaceMesh Mesh;
  MeshReport Report;
};

// The plan of meshing lattice with options (the part read to find the voxel it takes). Throws
// JobError for options that do not go together or are out of range.
LATTICEJOBS_API MeshPlan PlanMesh(const LatticeNBModel& lattice, const MeshOptions& options);

// Meshes and measures lattice (Output is not written); meshing the whole field at once is
// refused first when the budget cannot hold it. Progress: the mesher's stages. Throws JobError
// with one line for bad options and for a lattice that cannot be meshed.
LATTICEJOBS_API MeshedLattice BuildMesh(const LatticeNBModel& lattice, const MeshOptions& options,
                                        LatticeProgress::Interrupter& progress);

// Writes the mesh of lattice to path as its extension says (.stl, .3mf, .svg), through an
// OutputFile (nothing is left behind by a failure or a stop), recording Output, Format and
// LeftOutBeams (with its warning) in meshed's report.
LATTICEJOBS_API void WriteMesh(const LatticeNBModel& lattice, MeshedLattice& meshed,
                               const std::string& path, const MeshOptions& options,
                               LatticeProgress::Interrupter& progress);

// Loads Input, meshes it and writes Output when it is not empty.
LATTICEJOBS_API MeshReport RunMesh(const MeshOptions& options,
                                   LatticeProgress::Interrupter& progress);

// The report's one table: the keys `lattice mesh --json` prints and Python's MeshReport reads.
// voxel_size and surface_area are the names to use; voxel and area repeat them (aliases).
LATTICEJOBS_API ReportTable TableOf(const MeshReport& report);

} // namespace LatticeJobs

#endif
