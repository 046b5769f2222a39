/*
 * Maps a unit cell into each hexahedron of a mesh to make a lattice that follows a shape. The mesh
 * is read from a file or built from a cylinder, a sphere shell, a slab or a pair of grids. Both
 * entry points go through Conform, which checks the options, builds cell and mesh, sets the radii,
 * asks the memory budget and then maps. The checks must come first, because MeshOf indexes the
 * option vectors without looking at their sizes.
 */
#include "ConformJob.h"

#include "AvailableMemory.h"
#include "ConformalMapping.h"
#include "DesignError.h"
#include "HexMeshMaps.h"
#include "HexMeshReading.h"
#include "JobError.h"
#include "JobStage.h"
#include "LatticeFileBytes.h"
#include "LatticeFileJob.h"
#include "MemoryCosts.h"
#include "PathNames.h"
#include "QuadGridFile.h"
#include "RadiusExpression.h"
#include "UnitCell.h"

namespace {

using LatticeDesign::HexMesh;
using LatticeJobs::ConformOptions;
using LatticeJobs::JobError;

// Throws JobError for sources and settings that do not go together.
void CheckOptions(const ConformOptions& options) {
  // One of these alone is enough to count as grids, so that half a pair is refused below with the
  // text that explains grids, not as a missing source.
  const bool grids =
      !options.GridFiles.empty() || !options.LowerGrid.empty() || !options.UpperGrid.empty();
  // Each kind of source counts once, however many of its fields are set: a mesh with a sphere
  // gives 2, no source gives 0, and both are refused.
  const int sources = (options.Mesh.empty() ? 0 : 1) + (options.Cylinder.empty() ? 0 : 1) +
                      (options.Sphere.empty() ? 0 : 1) + (options.Slab.empty() ? 0 : 1) +
                      (grids ? 1 : 0);
  if (sources != 1) {
    throw JobError("conform takes one of a mesh file, a cylinder, a sphere shell, a slab and "
                   "grids");
  }
  if (!options.Mesh.empty() && !options.Cells.empty()) {
    throw JobError("cells are for the built meshes, not a mesh file");
  }
  // The pair must come wholly from files or wholly from arrays. Without files both arrays are
  // needed; with files there must be exactly two, and neither array may be set.
  if (grids &&
      (options.Cells.size() != 3 ||
       (options.GridFiles.empty() ? options.LowerGrid.empty() || options.UpperGrid.empty()
                                  : options.GridFiles.size() != 2 || !options.LowerGrid.empty() ||
                                        !options.UpperGrid.empty()))) {
    throw JobError("grids is (lower, upper) arrays of (nu + 1) x (nv + 1) points, u fastest, "
                   "with cells (nu, nv, layers)");
  }
  // These sizes are what lets MeshOf read two expressions, four rectangle bounds and three cell
  // counts.
  if (!options.Slab.empty() &&
      (options.Slab.size() != 2 || options.Rect.size() != 4 || options.Cells.size() != 3)) {
    throw JobError("slab is (lower, upper) expressions of x and y, with rect (x0, x1, y0, y1) and "
                   "cells (nx, ny, nz)");
  }
  if (options.Slab.empty() && !options.Rect.empty()) {
    throw JobError("rect is the slab's rectangle: give it with a slab");
  }
  if (!options.Cylinder.empty() && (options.Cylinder.size() != 3 || options.Cells.size() != 3)) {
    throw JobError("cylinder is (r0, r1, height), with cells (nr, ntheta, nz)");
  }
  // The sphere takes two cell counts where the other built meshes take three, since one count
  // serves both directions of a patch.
  if (!options.Sphere.empty() && (options.Sphere.size() != 2 || options.Cells.size() != 2)) {
    throw JobError("sphere is (r0, r1), with cells (n per patch, n through the shell)");
  }
  if (!options.Grade.empty() && (options.Radius || options.InnerRadius || options.ScaleRadius)) {
    throw JobError("the grade sets every radius: give neither a radius, an inner radius nor "
                   "scaled radii with it");
  }
  // The first test refuses a grade without a range and a range without a grade; the second refuses
  // a range that is not a pair.
  if (options.Grade.empty() != options.GradeRange.empty() ||
      (!options.Grade.empty() && options.GradeRange.size() != 2)) {
    throw JobError("a grade takes its range, the smallest and largest radius, and a range its "
                   "grade");
  }
}

// The mesh the options name, and what it came from.
HexMesh MeshOf(const ConformOptions& options, std::string& source) {
  using namespace LatticeDesign;
  // The sources are tried in turn, but their order does not matter: CheckOptions has made sure
  // that exactly one is set. Each branch also sets the source text, which the report and the
  // budget message use.
  const std::vector<std::uint32_t>& cells = options.Cells;
  if (!options.Mesh.empty()) {
    source = options.Mesh;
    return ReadHexMesh(options.Mesh);
  }
  if (!options.Cylinder.empty()) {
    source = "the cylinder";
    return HexMeshMaps::Cylinder(options.Cylinder[0], options.Cylinder[1], options.Cylinder[2],
                                 cells[0], cells[1], cells[2]);
  }
  if (!options.Sphere.empty()) {
    source = "the sphere shell";
    return HexMeshMaps::SphereShell(options.Sphere[0], options.Sphere[1], cells[0], cells[1]);
  }
  if (!options.GridFiles.empty()) {
    // Widened to 64 bits before adding and multiplying, so that large counts do not wrap. Cells
    // (4, 3, 2) need 5 x 4 = 20 points per grid; the layers play no part.
    const std::uint64_t points = (std::uint64_t{cells[0]} + 1) * (std::uint64_t{cells[1]} + 1);
    // Read in order, so that an error names the first bad file.
    const std::vector<HexMesh::Point> lower = QuadGridFile::ReadFile(options.GridFiles[0], points);
    const std::vector<HexMesh::Point> upper = QuadGridFile::ReadFile(options.GridFiles[1], points);
    source = "the space between " + options.GridFiles[0] + " and " + options.GridFiles[1];
    return HexMeshMaps::BetweenGrids(lower, upper, cells[0], cells[1], cells[2]);
  }
  if (!options.LowerGrid.empty()) {
    source = "the space between the grids";
    return HexMeshMaps::BetweenGrids(options.LowerGrid, options.UpperGrid, cells[0], cells[1],
                                     cells[2]);
  }
  // Only the slab is left at this point, so its expressions and rectangle are known to be there.
  source = "the slab";
  return HexMeshMaps::BetweenSurfaces(options.Slab[0], options.Slab[1], options.Rect[0],
                                      options.Rect[1], options.Rect[2], options.Rect[3], cells[0],
                                      cells[1], cells[2]);
}

LatticeJobs::ConformedLattice Conform(const ConformOptions& options,
                                      LatticeProgress::Interrupter& progress, bool save) {
  using namespace LatticeDesign;
  // Stands outside the try because it throws JobError itself; the try below turns the design
  // library's errors into the same type.
  CheckOptions(options);
  try {
    const UnitCell cell = options.CellFile.empty() ? UnitCell::BuiltIn(options.Cell)
                                                   : UnitCell::FromFile(options.CellFile);
    LatticeJobs::ConformedLattice result;
    LatticeJobs::ConformReport& report = result.Report;
    const HexMesh mesh = MeshOf(options, report.Source);
    ConformSettings settings;
    // Declared outside the branch so that it lives until the mapping is done, as the node radius
    // function in the settings is bound from it.
    std::optional<RadiusExpression> grade;
    if (!options.Grade.empty()) {
      grade.emplace(options.Grade, options.GradeRange[0], options.GradeRange[1]);
      settings.NodeRadius = grade->Bind();
    } else {
      // Without a grade, the inner radius follows the corner radius unless given. A Radius of 0.5
      // alone gives 0.5 for both, not scaled with the cell; no radius at all gives the default for
      // both, scaled.
      settings.CornerRadius = options.Radius.value_or(LatticeJobs::DefaultConformRadius);
      settings.InnerRadius = options.InnerRadius.value_or(settings.CornerRadius);
      settings.ScaleWithCell = options.ScaleRadius || !options.Radius;
    }
    settings.MinRadius = options.MinRadius;
    // Mesh and settings are checked before the plan is made, and the plan is made before the
    // mapping, so the budget can refuse while only the cell and the mesh are held.
    CheckConformal(mesh, settings);
    const ConformalEstimate plan = PlanConformal(cell, mesh);
    report.PlanBytes = plan.Bytes;
    // The save is added only when the caller will write a file. PlanBytes in the report stays the
    // figure without it.
    LatticeMemory::Require(
        save ? LatticeMemory::Plus(plan.Bytes, LatticeJobs::SaveBytes(plan.Nodes, plan.Beams))
             : plan.Bytes,
        "mapping cells into " + report.Source);
    {
      LatticeJobs::JobStage stage(progress, "mapping cells");
      result.Lattice = MapConformal(cell, mesh, settings, progress);
    }
    report.CellName = cell.Name();
    // Taken from the mesh, while the node, beam and part counts below come from the finished
    // lattice.
    report.Hexahedra = mesh.Hexahedra.size();
    report.OtherElements = OtherElementsText(mesh);
    report.Nodes = result.Lattice->NumNodes();
    report.Beams = result.Lattice->NumBeams();
    report.Parts = static_cast<std::uint64_t>(result.Lattice->GetNbConnectedComponents());
    return result;
  } catch (const DesignError& error) {
    throw JobError(error.what());
  }
}

} // namespace

namespace LatticeJobs {

ConformedLattice BuildConform(const ConformOptions& options,
                              LatticeProgress::Interrupter& progress) {
  return Conform(options, progress, false);
}

ConformReport RunConform(const ConformOptions& options, LatticeProgress::Interrupter& progress) {
  // Gathers the mesh, cell and grid files, so that the output can replace none of them. Paths that
  // were not given go in as empty strings.
  std::vector<std::string> inputs = {options.Mesh, options.CellFile};
  inputs.insert(inputs.end(), options.GridFiles.begin(), options.GridFiles.end());
  PathNames::RefuseOutputOverInput(options.Output, inputs);
  PathNames::RefuseOtherFormat(options.Output);
  // Passes true because the lattice is saved next; BuildConform, which hands it to the caller,
  // passes false.
  ConformedLattice conformed = Conform(options, progress, true);
  SaveLattice(*conformed.Lattice, options.Output, progress);
  conformed.Report.Output = options.Output;
  return conformed.Report;
}

} // namespace LatticeJobs
