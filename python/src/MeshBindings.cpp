#include "MeshBindings.h"

#include "ArrayInput.h"
#include "LatticeAccess.h"
#include "LatticeHandle.h"
#include "PythonErrors.h"
#include "SolidDensity.h"

#include "LatticeMeshing.h"
#include "LatticeNBModel.h"
#include "MeshError.h"
#include "MeshSettings.h"
#include "StlWriting.h"
#include "SurfaceMesh.h"

#include <pybind11/numpy.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace py = pybind11;
using namespace LatticeMesh;

namespace {

// A numpy array of rows x 3 that takes the vector's storage over, without a copy.
template <class T>
py::array_t<T> RowsOf(std::vector<T>&& values) {
  auto owned = std::make_unique<std::vector<T>>(std::move(values));
  const auto rows = static_cast<py::ssize_t>(owned->size() / 3);
  T* data = owned->data();
  const py::capsule keeper(owned.get(), [](void* p) { delete static_cast<std::vector<T>*>(p); });
  // The capsule owns the vector now.
  static_cast<void>(owned.release());
  return py::array_t<T>({rows, py::ssize_t{3}}, data, keeper);
}

py::dict ReportOf(const MeshReport& report, const std::optional<SolidDensity::Figures>& density) {
  py::dict figures;
  figures["voxel_size"] = report.VoxelSize;
  figures["estimated_bytes"] = report.EstimatedBytes;
  figures["active_voxels"] = report.ActiveVoxels;
  figures["field_bytes"] = report.FieldBytes;
  figures["triangles"] = report.Triangles;
  figures["volume"] = report.Volume;
  figures["area"] = report.Area;
  // The one relative density (the lattice's solid over the part's volume, else the node box's)
  // and the meshed volume over the same reference.
  if (density) {
    figures["reference_volume"] = density->ReferenceVolume;
    figures["solid_volume"] = density->SolidVolume;
    figures["relative_density"] = density->RelativeDensity;
    figures["meshed_density"] = report.Volume / density->ReferenceVolume;
  } else {
    figures["reference_volume"] = report.ReferenceVolume;
    figures["relative_density"] = report.RelativeDensity;
  }
  figures["closed_manifold"] = report.Check.IsClosedManifold();
  figures["check"] = report.Check.Describe();
  figures["shells"] = report.Check.Shells;
  figures["extracted_triangles"] = report.ExtractedTriangles;
  figures["max_error"] = report.MaxError;
  figures["measured_error"] = report.MeasuredError;
  figures["balance_shift"] = report.BalanceShift;
  figures["tiles"] = report.Tiles;
  figures["tile_voxels"] = report.TileVoxels;
  figures["concurrent_tiles"] = report.ConcurrentTiles;
  figures["dropped_pieces"] = report.DroppedPieces;
  figures["filled_voids"] = report.FilledVoids;
  py::list voids;
  for (const double volume : report.Voids) {
    voids.append(volume);
  }
  figures["voids"] = voids;
  py::list warnings;
  for (const std::string& warning : report.Warnings()) {
    warnings.append(warning);
  }
  figures["warnings"] = warnings;
  return figures;
}

py::tuple Mesh(const LatticeHandle& lattice, double voxel, double halfWidth, double adaptivity,
               bool nodeSpheres, std::uint64_t memoryLimit, double solidVolume, bool withReport,
               double maxError, py::handle partVertices, py::handle partTriangles,
               double skinThickness, int drainHoles, double drainDiameter,
               const py::sequence& buildDirection, bool tiled, std::uint32_t tileVoxels) {
  MeshSettings settings;
  settings.Tiled = tiled;
  settings.TileVoxels = tileVoxels;
  settings.MaxError = maxError;
  if (!partVertices.is_none() || !partTriangles.is_none()) {
    const auto points = ArrayInput::Reals(partVertices, "part_vertices", ArrayInput::AnyRows, 3);
    const auto corners = ArrayInput::Ids(partTriangles, "part_triangles", ArrayInput::AnyRows, 3);
    settings.Part.Points.assign(points.data(), points.data() + points.size());
    settings.Part.Triangles.assign(corners.data(), corners.data() + corners.size());
  }
  settings.SkinThickness = skinThickness;
  settings.DrainHoles = drainHoles;
  settings.DrainDiameter = drainDiameter;
  if (py::len(buildDirection) != 3) {
    throw py::value_error("build_direction must hold three numbers");
  }
  for (std::size_t c = 0; c < 3; ++c) {
    settings.BuildDirection[c] = py::cast<double>(buildDirection[c]);
  }
  settings.VoxelSize = voxel;
  settings.HalfWidth = halfWidth;
  settings.Adaptivity = adaptivity;
  settings.NodeSpheres = nodeSpheres;
  settings.MemoryLimit = memoryLimit;
  settings.SolidVolume = solidVolume;
  const LatticeAccess access(lattice, LatticeAccess::Mode::Read);
  MeshResult meshed;
  std::optional<SolidDensity::Figures> density;
  {
    const py::gil_scoped_release release;
    meshed = MeshLattice(lattice.Model(), settings);
#ifdef LATTICEMODEL_PYTHON_SOLID_DENSITY
    if (withReport) {
      density = SolidDensity::Of(lattice.Model(), solidVolume);
    }
#endif
  }
  py::array_t<float> vertices = RowsOf(std::move(meshed.Mesh.Points));
  py::array_t<std::uint32_t> triangles = RowsOf(std::move(meshed.Mesh.Triangles));
  if (withReport) {
    return py::make_tuple(vertices, triangles, ReportOf(meshed.Report, density));
  }
  return py::make_tuple(vertices, triangles);
}

py::bytes StlBytes(py::handle vertices, py::handle triangles, const std::string& header) {
  const auto points = ArrayInput::Reals(vertices, "vertices", ArrayInput::AnyRows, 3);
  const auto corners = ArrayInput::Ids(triangles, "triangles", ArrayInput::AnyRows, 3);
  SurfaceMesh mesh;
  mesh.Points.assign(points.data(), points.data() + points.size());
  mesh.Triangles.assign(corners.data(), corners.data() + corners.size());
  const std::size_t count = mesh.NumPoints();
  for (std::size_t i = 0; i < mesh.Triangles.size(); ++i) {
    if (mesh.Triangles[i] >= count) {
      throw py::value_error("triangles must name vertices below " + std::to_string(count) +
                            "; entry " + std::to_string(i) + " (in C order) is " +
                            std::to_string(mesh.Triangles[i]));
    }
  }
  const std::vector<std::uint8_t> bytes = BinaryStlBytes(mesh, header);
  return py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

} // namespace

void MeshBindings::Bind(py::module_& module) {
  PythonErrors::TranslateToValueError<MeshError>();

  module.def("mesh", &Mesh, py::arg("lattice"), py::arg("voxel") = 0.0, py::arg("half_width") = 3.0,
             py::arg("adaptivity") = MeshSettings().Adaptivity, py::arg("node_spheres") = true,
             py::arg("memory_limit") = 0, py::arg("solid_volume") = 0.0,
             py::arg("with_report") = false, py::arg("max_error") = MeshSettings().MaxError,
             py::arg("part_vertices") = py::none(), py::arg("part_triangles") = py::none(),
             py::arg("skin_thickness") = 0.0, py::arg("drain_holes") = 0,
             py::arg("drain_diameter") = 0.0,
             py::arg("build_direction") = py::make_tuple(0.0, 0.0, 1.0), py::arg("tiled") = true,
             py::arg("tile_voxels") = 0, R"doc(
The lattice's solid as one closed triangle mesh: (vertices, triangles), float32 of shape
(V, 3) and uint32 of shape (T, 3), counter-clockwise seen from outside; with with_report, a
third item, a dict of the mesh's figures (voxel_size, triangles, volume, area,
relative_density (the lattice's solid, overlaps counted once, over solid_volume or the node
box), meshed_density (the meshed volume over the same), closed_manifold, check, ...).

voxel: the voxel edge (0: a quarter of the smallest radius); half_width: the narrow band's half
width in voxels; adaptivity: 0 to 0.5, how far flat regions are merged; node_spheres: a sphere of
its radius at each node; memory_limit: bytes the work may take (0: half the machine's memory);
solid_volume: the part's volume, the density is taken against (0: the part's, else the nodes' box);
max_error: how far decimation may move the surface, in voxels (0: no decimation);
part_vertices, part_triangles: a closed part (V, 3) and (T, 3) the lattice is clipped to;
skin_thickness: a skin that thick inside the part; drain_holes, drain_diameter, build_direction:
holes through the skin at its lowest points; tiled: build and mesh the field in tiles (False:
the whole field at once); tile_voxels: a tile's edge in voxels (0: the largest that fits
memory_limit and keeps the threads busy). Raises ValueError when
the lattice cannot be meshed within the memory allowed or settings are out of range.
)doc");
  module.def("stl_bytes", &StlBytes, py::arg("vertices"), py::arg("triangles"),
             py::arg("header") = "", R"doc(
The bytes of a binary STL file of the mesh: vertices (V, 3) real numbers, triangles (T, 3)
vertex indices below V. write_stl writes them to a file.
)doc");
}
