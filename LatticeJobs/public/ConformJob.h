// The conform job: a unit cell mapped into every hexahedron of a mesh (read from a file, or built
// for a cylinder, a sphere shell, a slab between two height fields or the space between two
// quad grids), so that the lattice follows the part; within the memory budget, and saved.
#ifndef LATTICEJOBS_CONFORMJOB_H
#define LATTICEJOBS_CONFORMJOB_H

#include "LatticeJobsExport.h"

#include "Interrupter.h"
#include "LatticeNBModel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace LatticeJobs {

struct ConformOptions {
  // The mesh: exactly one of these sources.
  // A hexahedral mesh file: .msh (Gmsh 2 or 4.1 ASCII), .inp (C3D8), .vtk or .vtu.
  std::string Mesh;
  // The annulus r0, r1, height around z, with Cells nr, nt, nz (r0 = 0: the solid cylinder,
  // nt a multiple of 4).
  std::vector<double> Cylinder;
  // The spherical shell r0, r1, with Cells n, nr (n x n per cube patch, nr through the shell).
  std::vector<double> Sphere;
  // Between the height fields lower and upper (expressions of x and y) over Rect x0, x1, y0,
  // y1, with Cells nx, ny, nz.
  std::vector<std::string> Slab;
  std::vector<double> Rect;
  // Between two matching quad grids of (nu + 1) x (nv + 1) points, u fastest, with Cells nu, nv,
  // layers: read from the text files lower and upper (GridFiles), or given (LowerGrid with
  // UpperGrid).
  std::vector<std::string> GridFiles;
  std::vector<std::array<double, 3>> LowerGrid;
  std::vector<std::array<double, 3>> UpperGrid;
  // The cell counts of a built mesh.
  std::vector<std::uint32_t> Cells;
  // A built-in cell by name, or else the cell of the JSON file CellFile when that is not empty.
  std::string Cell = "bcc";
  std::string CellFile;
  // The beam radius at the cell's corners and at its other nodes (default: the corner radius).
  // Without Radius the radii are DefaultRadius times each hexahedron's size, as ScaleRadius
  // makes any radius: the size is the cube root of the hexahedron's volume.
  std::optional<double> Radius;
  std::optional<double> InnerRadius;
  bool ScaleRadius = false;
  // Every thinner beam end raised to this radius.
  std::optional<double> MinRadius;
  // Every beam end's radius as an expression of x, y and z, clamped to GradeRange (smallest,
  // largest); it takes the place of the radii above.
  std::string Grade;
  std::vector<double> GradeRange;
  // The lattice file RunConform writes.
  std::string Output;
};

// The corner and inner radius for a hexahedron of size 1 when no radius is given.
constexpr double DefaultConformRadius = 0.05;

struct ConformReport {
  std::string Output;
  std::string CellName;
  // What the mesh came from, for reports: the file's name, "the cylinder", ...
  std::string Source;
  std::uint64_t Hexahedra = 0;
  // The other elements a mesh file held, left out ("12 tetrahedra, ..."); empty for none.
  std::string OtherElements;
  // The bytes the mapping needs at its peak, refused before it when the budget cannot hold them.
  std::uint64_t PlanBytes = 0;
  std::uint64_t Nodes = 0;
  std::uint64_t Beams = 0;
  std::uint64_t Parts = 0;
};

struct ConformedLattice {
  std::unique_ptr<LatticeNBModel> Lattice;
  ConformReport Report;
};

// Reads or builds the mesh, checks it and the radii, refuses what the budget cannot hold and
// maps the cell (Output is not written). Throws JobError with one line for options that do not
// go together, an unreadable mesh, cell or grid, a bad hexahedron or radius. Progress: the stage
// "mapping cells", checked per hexahedron.
LATTICEJOBS_API ConformedLattice BuildConform(const ConformOptions& options,
                                              LatticeProgress::Interrupter& progress);

// Builds and saves to Output, the save counted in the budget too.
LATTICEJOBS_API ConformReport RunConform(const ConformOptions& options,
                                         LatticeProgress::Interrupter& progress);

} // namespace LatticeJobs

#endif
