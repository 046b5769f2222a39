/*
 * Builds new lattices that follow a shape, either by mapping a unit cell into hexahedra or by
 * running the Voronoi job. Conform settles which single source was given and checks the lengths of
 * its arguments, then makes the mesh and maps the cell with the GIL released. Voronoi copies its
 * arguments into an options record and leaves the building to the job, run through PythonProgress.
 * Both hand the finished model to a LatticeHandle, which is what Python receives.
 */
#include "ConformBindings.h"

#include "LatticeHandle.h"
#include "PythonErrors.h"
#include "PythonProgress.h"

#include "ConformalMapping.h"
#include "DesignError.h"
#include "HexMeshMaps.h"
#include "HexMeshReading.h"
#include "LatticeNBModel.h"
#include "UnitCell.h"
#include "VoronoiJob.h"

#include <Interrupter.h>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace py = pybind11;
using namespace LatticeDesign;

namespace {

using PointArray = py::array_t<double, py::array::c_style | py::array::forcecast>;

// The points of one grid: an array whose last axis holds x, y, z, read in C order (u fastest).
std::vector<HexMesh::Point> GridPoints(const PointArray& grid, const char* name) {
  // Only the last axis is checked, so a (5, 4, 3) array and a (20, 3) array both give the same 20
  // points. Whether the count suits the cells is not decided here.
  if (grid.ndim() < 1 || grid.shape(grid.ndim() - 1) != 3) {
    throw py::value_error(std::string(name) + " grid must be an array of points x, y, z (last "
                                              "axis of length 3)");
  }
  std::vector<HexMesh::Point> points(static_cast<std::size_t>(grid.size() / 3));
  // PointArray's flags make pybind11 convert the input to contiguous doubles in C order, which is
  // why plain index steps of 3 reach each point even if the caller passed a slice or an integer
  // array.
  const double* data = grid.data();
  for (std::size_t i = 0; i < points.size(); ++i) {
    points[i] = {data[3 * i], data[3 * i + 1], data[3 * i + 2]};
  }
  return points;
}

// Built-in names win over files, so a file called just like a built-in cell has to be given with a
// directory, as in ./bcc. Any other text is taken as a file path.
UnitCell CellOf(const std::string& cell) {
  const auto& names = UnitCell::BuiltInNames();
  if (std::find(names.begin(), names.end(), cell) != names.end()) {
    return UnitCell::BuiltIn(cell);
  }
  return UnitCell::FromFile(cell);
}

py::object Conform(const std::optional<std::filesystem::path>& meshPath,
                   const std::string& cellName, const std::optional<std::vector<double>>& cylinder,
                   const std::optional<std::vector<double>>& sphere,
                   const std::optional<std::vector<std::string>>& slab,
                   const std::optional<std::vector<double>>& rect,
                   const std::optional<std::vector<std::uint32_t>>& cells,
                   std::optional<double> radius, std::optional<double> innerRadius,
                   bool scaleRadius, std::optional<double> minRadius,
                   const std::optional<std::pair<PointArray, PointArray>>& grids) {
  // Counts the sources given, since exactly one must be present: none and two are both refused.
  // The choice of mesh below relies on this.
  const int sources =
      (meshPath ? 1 : 0) + (cylinder ? 1 : 0) + (sphere ? 1 : 0) + (slab ? 1 : 0) + (grids ? 1 : 0);
  if (sources != 1) {
    throw py::value_error("conform takes one of mesh_path, cylinder, sphere, slab and grids");
  }
  // The mesh is built by indexing cells and rect without further checks, so each source has its
  // lengths verified up here. With mesh_path, cells is not looked at.
  if (grids && (!cells || cells->size() != 3)) {
    throw py::value_error("grids is (lower, upper) arrays of (nu + 1) x (nv + 1) points, u "
                          "fastest, with cells (nu, nv, layers)");
  }
  std::vector<HexMesh::Point> lower, upper;
  if (grids) {
    // Copied into plain vectors while the GIL is still held, because numpy data should not be
    // touched through Python objects once it is released.
    lower = GridPoints(grids->first, "the lower");
    upper = GridPoints(grids->second, "the upper");
  }
  // The order of the tests matters: rect and cells are optional, and each is tested for presence
  // before its size is read.
  if (slab && (slab->size() != 2 || !rect || rect->size() != 4 || !cells || cells->size() != 3)) {
    throw py::value_error("slab is (lower, upper) expressions of x and y, with rect (x0, x1, y0, "
                          "y1) and cells (nx, ny, nz)");
  }
  if (cylinder && (cylinder->size() != 3 || !cells || cells->size() != 3)) {
    throw py::value_error("cylinder is (r0, r1, height), with cells (nr, ntheta, nz)");
  }
  // A sphere takes two counts where the other shapes take three, so cells of length 3 is an error
  // here.
  if (sphere && (sphere->size() != 2 || !cells || cells->size() != 2)) {
    throw py::value_error("sphere is (r0, r1), with cells (n per patch, n through the shell)");
  }
  const UnitCell cell = CellOf(cellName);
  ConformSettings settings;
  // Without a radius the value 0.05 is a fraction of the cell, as ScaleWithCell is then on;
  // radius=0.2 alone is an absolute 0.2, and with scale_radius it is a fraction too. An
  // inner_radius of 0.1 given without radius is therefore also read as a fraction.
  settings.CornerRadius = radius.value_or(0.05);
  settings.InnerRadius = innerRadius.value_or(settings.CornerRadius);
  settings.ScaleWithCell = scaleRadius || !radius;
  settings.MinRadius = minRadius;
  std::unique_ptr<LatticeNBModel> model;
  {
    // Other Python threads can run during the build, so nothing in this block may use a Python
    // object. The block ends before py::cast, which needs the GIL back.
    const py::gil_scoped_release release;
    const HexMesh mesh =
        meshPath   ? ReadHexMesh(meshPath->string())
        : grids    ? HexMeshMaps::BetweenGrids(lower, upper, (*cells)[0], (*cells)[1], (*cells)[2])
        : slab     ? HexMeshMaps::BetweenSurfaces((*slab)[0], (*slab)[1], (*rect)[0], (*rect)[1],
                                                  (*rect)[2], (*rect)[3], (*cells)[0], (*cells)[1],
                                                  (*cells)[2])
        : cylinder ? HexMeshMaps::Cylinder((*cylinder)[0], (*cylinder)[1], (*cylinder)[2],
                                           (*cells)[0], (*cells)[1], (*cells)[2])
                   : HexMeshMaps::SphereShell((*sphere)[0], (*sphere)[1], (*cells)[0], (*cells)[1]);
    LatticeProgress::Interrupter progress;
    model = MapConformal(cell, mesh, settings, progress);
  }
  // The handle takes over the model, so nothing here refers to it afterwards.
  return py::cast(LatticeHandle(std::move(model)));
}

// Makes no checks of its own on the options, not even that a solid or a box was given; they go to
// the job as they are.
py::tuple Voronoi(const std::optional<std::filesystem::path>& solidPath,
                  const std::optional<std::vector<double>>& box, double spacing,
                  const std::optional<std::string>& spacingExpression, std::uint64_t seed,
                  std::optional<double> density, std::optional<double> radius, bool delaunay,
                  const py::object& progress) {
  LatticeJobs::VoronoiOptions options;
  if (solidPath) {
    options.Solid = solidPath->string();
  }
  if (box) {
    options.Box = *box;
  }
  options.Spacing = spacing;
  options.SpacingExpression = spacingExpression.value_or("");
  options.Seed = seed;
  // Density and radius stay optional on the way, so the job can tell a value left out from a zero.
  options.Density = density;
  options.Radius = radius;
  options.Delaunay = delaunay;
  PythonProgress interrupter(progress);
  LatticeJobs::VoronoiBuilt built =
      interrupter.Run([&] { return LatticeJobs::BuildVoronoi(options, interrupter); });
  // Warnings go out after the job is through and before the lattice is wrapped. If one is raised
  // as an error, the call ends here and the built lattice is dropped.
  for (const std::string& warning : built.Report.Warnings) {
    PythonErrors::Warn(warning);
  }
  return py::make_tuple(py::cast(LatticeHandle(std::move(built.Lattice))), built.Report);
}

} // namespace

void ConformBindings::Bind(py::module_& module) {
  // Each source defaults to None, which is how Conform sees which one was given. Radius is None
  // rather than 0.05 because its absence also switches on scaling with the cell.
  module.def("conform", &Conform, py::arg("mesh_path") = py::none(), py::arg("cell") = "bcc",
             py::arg("cylinder") = py::none(), py::arg("sphere") = py::none(),
             py::arg("slab") = py::none(), py::arg("rect") = py::none(),
             py::arg("cells") = py::none(), py::arg("radius") = py::none(),
             py::arg("inner_radius") = py::none(), py::arg("scale_radius") = false,
             py::arg("min_radius") = py::none(), py::arg("grids") = py::none(),
             "The unit cell mapped into every hexahedron of a mesh (.msh, .inp, .vtk, .vtu), of "
             "cylinder=(r0, r1, h) with cells=(nr, nt, nz), of sphere=(r0, r1) with "
             "cells=(n, nr), of slab=(lower, upper) with rect=(x0, x1, y0, y1) and "
             "cells=(nx, ny, nz) or of grids=(lower, upper), two arrays of (nu + 1) x (nv + 1) "
             "points (u fastest), with cells=(nu, nv, layers), as one Lattice. Without radius, the "
             "radii are 5 % of each "
             "hexahedron's size.");
  // The seed defaults to a fixed 1, so calls that leave it out all pass the same seed; a caller
  // who wants another arrangement passes another number.
  module.def("voronoi", &Voronoi, py::arg("solid_path") = py::none(), py::arg("box") = py::none(),
             py::arg("spacing") = 1.0, py::arg("spacing_expr") = py::none(), py::arg("seed") = 1,
             py::arg("density") = py::none(), py::arg("radius") = py::none(),
             py::arg("delaunay") = false, py::arg("progress") = py::none(),
             "A stochastic lattice along the edges of the Voronoi cells of Poisson-disk seeds in "
             "a solid (.stl, .3mf) or box=(x0, y0, z0, x1, y1, z1), the lattice tool's voronoi "
             "job: (Lattice, VoronoiReport), the report also readable as a mapping. progress as "
             "for generate.");
}
