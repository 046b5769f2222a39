/*
 * Turns Python calls into mesh jobs and hands the results back as numpy arrays, reports or bytes.
 * Both mesh functions gather their Python arguments in a MeshArguments, which OptionsOf converts
 * to the job's options before the job starts; the job then runs through a PythonProgress, which
 * carries progress out and interruption in. Mesh works on a lattice held in memory and wraps the
 * resulting vectors without copying them, while MeshFile gives the job two paths and returns the
 * report alone. StlBytes stands apart from the jobs: it checks arrays from the caller and encodes
 * them. Bind registers the error translation, the result classes and the functions.
 */
#include "MeshBindings.h"

#include "ArrayInput.h"
#include "LatticeAccess.h"
#include "LatticeHandle.h"
#include "PythonErrors.h"
#include "PythonProgress.h"
#include "ReportTables.h"

#include "JobError.h"
#include "LatticeNBModel.h"
#include "MeshError.h"
#include "MeshJob.h"
#include "StlWriting.h"
#include "SurfaceMesh.h"

#include <pybind11/numpy.h>
#include <pybind11/stl/filesystem.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace py = pybind11;
using namespace LatticeMesh;

namespace {

// A mesh as Python holds it: numpy arrays over the job's vectors and the job's report.
struct PythonMesh {
  py::object Vertices;
  py::object Triangles;
  LatticeJobs::MeshReport Report;
};

// A numpy array of rows x 3 that takes the vector's storage over, without a copy.
template <class T>
py::array_t<T> RowsOf(std::vector<T>&& values) {
  // The unique_ptr holds the vector until the capsule exists, so a failure to create the capsule
  // still frees it.
  auto owned = std::make_unique<std::vector<T>>(std::move(values));
  // The vector is flat, three values to a row: 12 values give 4 rows.
  const auto rows = static_cast<py::ssize_t>(owned->size() / 3);
  T* data = owned->data();
  // The array's base object: numpy keeps it alive as long as the array or a view of it is in use,
  // and its deleter frees the vector afterwards. T in the deleter must match the vector's own
  // type.
  const py::capsule keeper(owned.get(), [](void* p) { delete static_cast<std::vector<T>*>(p); });
  // The capsule owns the vector now.
  static_cast<void>(owned.release());
  // With a base given, pybind11 refers to data instead of copying it. Without keeper it would make
  // a copy, and the vector would never be freed.
  return py::array_t<T>({rows, py::ssize_t{3}}, data, keeper);
}

// The settings both mesh() and mesh_file() take, as the job's options.
struct MeshArguments {
  // The order of these fields is part of the contract: both lambdas in Bind fill the struct by
  // position from a brace list. Two neighbours of the same type that change places still compile,
  // and the settings are then silently swapped. A new field needs its place in both lists.
  double Voxel = 0.0;
  // Defaults read from a fresh MeshOptions stay equal to the job's own, and Bind shows the same
  // values in the Python signatures.
  double HalfWidth = LatticeJobs::MeshOptions().HalfWidth;
  double Adaptivity = LatticeJobs::MeshOptions().Adaptivity;
  bool NodeSpheres = true;
  std::uint64_t MemoryLimit = 0;
  double SolidVolume = 0.0;
  double MaxError = LatticeJobs::MeshOptions().MaxError;
  py::object PartVertices = py::none();
  py::object PartTriangles = py::none();
  double SkinThickness = 0.0;
  int DrainHoles = 0;
  double DrainDiameter = 0.0;
  // A Python tuple, so building a MeshArguments needs the interpreter lock.
  py::object BuildDirection = py::make_tuple(0.0, 0.0, 1.0);
  bool Tiled = true;
  std::uint32_t TileVoxels = 0;
  double MinPieceVolume = LatticeJobs::MeshOptions().MinPieceVolume;
  double MinVoidVolume = LatticeJobs::MeshOptions().MinVoidVolume;
  py::object Part = py::none();
};

// Reads Python objects and may raise Python errors, so it must run with the interpreter lock held,
// before the job starts. Ranges are not checked here; only the shapes and types of the Python
// values are.
LatticeJobs::MeshOptions OptionsOf(const MeshArguments& a) {
  LatticeJobs::MeshOptions options;
  options.Voxel = a.Voxel;
  options.HalfWidth = a.HalfWidth;
  options.Adaptivity = a.Adaptivity;
  options.NodeSpheres = a.NodeSpheres;
  options.MemoryLimit = a.MemoryLimit;
  // 0 means not given and leaves PartVolume as MeshOptions sets it up; other values are passed on
  // as they are.
  if (a.SolidVolume != 0.0) {
    options.PartVolume = a.SolidVolume;
  }
  options.MaxError = a.MaxError;
  // One of the two arrays is enough to enter, so a call that gives only part_vertices also sends
  // the None for part_triangles through ArrayInput.
  if (!a.PartVertices.is_none() || !a.PartTriangles.is_none()) {
    const auto points = ArrayInput::Reals(a.PartVertices, "part_vertices", ArrayInput::AnyRows, 3);
    const auto corners = ArrayInput::Ids(a.PartTriangles, "part_triangles", ArrayInput::AnyRows, 3);
    // Copied flat, x, y, z of one point after another, so the options do not depend on the
    // caller's arrays while the job runs.
    options.PartMesh.Points.assign(points.data(), points.data() + points.size());
    options.PartMesh.Triangles.assign(corners.data(), corners.data() + corners.size());
  }
  if (!a.Part.is_none()) {
    // os.fspath accepts a str or an os.PathLike object and raises TypeError for other types such
    // as numbers, as Python's own file functions do.
    options.Part = py::module_::import("os").attr("fspath")(a.Part).cast<std::string>();
  }
  options.SkinThickness = a.SkinThickness;
  options.DrainHoles = a.DrainHoles;
  options.DrainDiameter = a.DrainDiameter;
  const py::sequence direction = a.BuildDirection.cast<py::sequence>();
  // Checked before indexing, so a direction of four numbers is refused and not cut to its first
  // three.
  if (py::len(direction) != 3) {
    throw py::value_error("build_direction must hold three numbers");
  }
  for (std::size_t c = 0; c < 3; ++c) {
    options.BuildDirection[c] = py::cast<double>(direction[c]);
  }
  options.Tiled = a.Tiled;
  options.TileVoxels = a.TileVoxels;
  options.MinPieceVolume = a.MinPieceVolume;
  options.MinVoidVolume = a.MinVoidVolume;
  return options;
}

// The options come first, so a bad setting raises before the lattice is taken for reading. The
// read access then lasts until the function returns and covers the whole job. The same
// PythonProgress both runs the job and is the interrupter the job reports to.
PythonMesh Mesh(const LatticeHandle& lattice, const MeshArguments& arguments,
                const py::object& progress) {
  const LatticeJobs::MeshOptions options = OptionsOf(arguments);
  const LatticeAccess access(lattice, LatticeAccess::Mode::Read);
  PythonProgress interrupter(progress);
  LatticeJobs::MeshedLattice meshed = interrupter.Run(
      [&] { return LatticeJobs::BuildMesh(lattice.Model(), options, interrupter); });
  PythonMesh mesh;
  // The moves hand the job's buffers to numpy; meshed.Mesh must not be read after these two lines.
  mesh.Vertices = RowsOf(std::move(meshed.Mesh.Points));
  mesh.Triangles = RowsOf(std::move(meshed.Mesh.Triangles));
  mesh.Report = std::move(meshed.Report);
  return mesh;
}

// Takes no LatticeAccess, since the lattice comes from the input file and no Python lattice object
// is involved. The paths and beamLattice are set after OptionsOf, which knows nothing of them.
LatticeJobs::MeshReport MeshFile(const std::filesystem::path& input,
                                 const std::filesystem::path& output, bool beamLattice,
                                 const MeshArguments& arguments, const py::object& progress) {
  LatticeJobs::MeshOptions options = OptionsOf(arguments);
  options.Input = input.string();
  options.Output = output.string();
  options.BeamLattice = beamLattice;
  PythonProgress interrupter(progress);
  return interrupter.Run([&] { return LatticeJobs::RunMesh(options, interrupter); });
}

// Encodes arrays that may come from anywhere, not just from mesh(), so the indices are checked
// against the vertices before the encoder sees them.
py::bytes StlBytes(py::handle vertices, py::handle triangles, const std::string& header) {
  const auto points = ArrayInput::Reals(vertices, "vertices", ArrayInput::AnyRows, 3);
  const auto corners = ArrayInput::Ids(triangles, "triangles", ArrayInput::AnyRows, 3);
  SurfaceMesh mesh;
  mesh.Points.assign(points.data(), points.data() + points.size());
  mesh.Triangles.assign(corners.data(), corners.data() + corners.size());
  const std::size_t count = mesh.NumPoints();
  // With 4 vertices, index 3 passes and 4 is refused. The entry named in the message counts
  // through the flat array: entry 7 is row 2, column 1. Without vertices the first index is
  // refused; without triangles there is nothing to check.
  for (std::size_t i = 0; i < mesh.Triangles.size(); ++i) {
    if (mesh.Triangles[i] >= count) {
      throw py::value_error("triangles must name vertices below " + std::to_string(count) +
                            "; entry " + std::to_string(i) + " (in C order) is " +
                            std::to_string(mesh.Triangles[i]));
    }
  }
  const std::vector<std::uint8_t> bytes = BinaryStlBytes(mesh, header);
  // Python's bytes object takes its own copy, so the vector may go when the function returns.
  return py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

const char* const SettingsDoc = R"doc(
voxel: the voxel edge (0: a quarter of the smallest radius); half_width: the narrow band's half
width in voxels; adaptivity: 0 to 0.5, how far flat regions are merged; node_spheres: a sphere of
its radius at each node; memory_limit: bytes the work may take (0: the memory budget, which
LATTICE_MEMORY_LIMIT lowers); solid_volume: the volume the relative density is taken against (0:
the part's, else the nodes' box); max_error: how far decimation may move the surface, in voxels
(0: no decimation); part (a .stl or .3mf file) or part_vertices, part_triangles (a closed part
(V, 3) and (T, 3)): the part the lattice is clipped to; skin_thickness: a skin that thick inside
the part; drain_holes, drain_diameter, build_direction: holes through the skin at its lowest
points; tiled: build and mesh the field in tiles (False: the whole field at once); tile_voxels: a
tile's edge in voxels (0: the largest that fits the memory and keeps the threads busy);
min_piece_volume, min_void_volume: pieces and voids of a smaller volume are dropped or filled (0:
one voxel's and eight voxels', negative: all kept); progress: None or a callable (stage, percent).
Raises ValueError when the lattice cannot be meshed within the memory allowed or settings are out
of range, KeyboardInterrupt on Ctrl-C.
)doc";

} // namespace

void MeshBindings::Bind(py::module_& module) {
  PythonErrors::TranslateToValueError<MeshError>();

  ReportTables::BindReport<LatticeJobs::MeshReport>(module, "MeshReport", R"doc(
What the mesh job built and measured: the keys `lattice mesh --json` prints (and `lattice info
--volume --json` under "mesh"). voxel_size and surface_area are the keys to use; voxel and area
read the same values under the older spellings.
)doc",
                                                    &LatticeJobs::TableOf);

  py::class_<PythonMesh>(module, "Mesh", R"doc(
The lattice's solid as one closed triangle mesh: vertices (float32, (V, 3)), triangles (uint32,
(T, 3), counter-clockwise seen from outside) and report (a MeshReport). It unpacks as
vertices, triangles, report = mesh.
)doc")
      .def_readonly("vertices", &PythonMesh::Vertices, "float32 (V, 3): the vertices.")
      .def_readonly("triangles", &PythonMesh::Triangles, "uint32 (T, 3): vertex indices.")
      .def_readonly("report", &PythonMesh::Report, "The MeshReport of the job.")
      .def("__len__", [](const PythonMesh&) { return 3; })
      .def("__iter__",
           [](const PythonMesh& self) {
             // The arrays are passed on as the same Python objects, but py::cast copies the
             // report, so each unpacking yields a new MeshReport.
             return py::iter(py::make_tuple(self.Vertices, self.Triangles, py::cast(self.Report)));
           })
      .def("__getitem__", [](const PythonMesh& self, int index) -> py::object {
        const py::tuple items =
            py::make_tuple(self.Vertices, self.Triangles, py::cast(self.Report));
        // Negative indices count from the end as in a Python tuple: -1 becomes (-1 + 3) % 3 = 2,
        // the report, and -3 becomes 0, the vertices. Outside -3 to 2 the IndexError is needed, as
        // the remainder would otherwise wrap 3 round to 0.
        if (index < -3 || index > 2) {
          throw py::index_error("a Mesh holds vertices, triangles and report");
        }
        return items[static_cast<std::size_t>((index + 3) % 3)];
      });

  // Only has to live through Bind: py::arg turns each default into a Python object at once.
  const MeshArguments defaults;
  module.def(
      "mesh",
      [](const LatticeHandle& lattice, double voxel, double halfWidth, double adaptivity,
         bool nodeSpheres, std::uint64_t memoryLimit, double solidVolume, bool /*withReport*/,
         double maxError, py::object partVertices, py::object partTriangles, double skinThickness,
         int drainHoles, double drainDiameter, py::object buildDirection, bool tiled,
         std::uint32_t tileVoxels, double minPieceVolume, double minVoidVolume, py::object part,
         const py::object& progress) {
        // The list follows the field order of MeshArguments. with_report has no field there and is
        // dropped.
        return Mesh(lattice,
                    {voxel, halfWidth, adaptivity, nodeSpheres, memoryLimit, solidVolume, maxError,
                     std::move(partVertices), std::move(partTriangles), skinThickness, drainHoles,
                     drainDiameter, std::move(buildDirection), tiled, tileVoxels, minPieceVolume,
                     minVoidVolume, std::move(part)},
                    progress);
      },
      py::arg("lattice"), py::arg("voxel") = defaults.Voxel,
      py::arg("half_width") = defaults.HalfWidth, py::arg("adaptivity") = defaults.Adaptivity,
      py::arg("node_spheres") = true, py::arg("memory_limit") = 0, py::arg("solid_volume") = 0.0,
      py::arg("with_report") = true, py::arg("max_error") = defaults.MaxError,
      py::arg("part_vertices") = py::none(), py::arg("part_triangles") = py::none(),
      py::arg("skin_thickness") = 0.0, py::arg("drain_holes") = 0, py::arg("drain_diameter") = 0.0,
      py::arg("build_direction") = defaults.BuildDirection, py::arg("tiled") = true,
      py::arg("tile_voxels") = 0, py::arg("min_piece_volume") = defaults.MinPieceVolume,
      py::arg("min_void_volume") = defaults.MinVoidVolume, py::arg("part") = py::none(),
      py::arg("progress") = py::none(),
      (std::string(R"doc(
The lattice's solid as one closed triangle mesh: a Mesh (vertices, triangles, report), which
unpacks as vertices, triangles, report = mesh(...). with_report is accepted for older scripts and
changes nothing: the report is always there.
)doc") +
       SettingsDoc)
          .c_str());
  module.def(
      "mesh_file",
      [](const std::filesystem::path& input, const std::filesystem::path& output, bool beamLattice,
         double voxel, double halfWidth, double adaptivity, bool nodeSpheres,
         std::uint64_t memoryLimit, double solidVolume, double maxError, double skinThickness,
         int drainHoles, double drainDiameter, py::object buildDirection, bool tiled,
         std::uint32_t tileVoxels, double minPieceVolume, double minVoidVolume, py::object part,
         const py::object& progress) {
        // The two py::none() stand in the places of PartVertices and PartTriangles, which this
        // function does not offer, and keep the later values in line with their fields. OptionsOf
        // then skips the arrays, so a part can come only from the part file.
        return MeshFile(input, output, beamLattice,
                        {voxel, halfWidth, adaptivity, nodeSpheres, memoryLimit, solidVolume,
                         maxError, py::none(), py::none(), skinThickness, drainHoles, drainDiameter,
                         std::move(buildDirection), tiled, tileVoxels, minPieceVolume,
                         minVoidVolume, std::move(part)},
                        progress);
      },
      py::arg("input"), py::arg("output"), py::arg("beam_lattice") = false,
      py::arg("voxel") = defaults.Voxel, py::arg("half_width") = defaults.HalfWidth,
      py::arg("adaptivity") = defaults.Adaptivity, py::arg("node_spheres") = true,
      py::arg("memory_limit") = 0, py::arg("solid_volume") = 0.0,
      py::arg("max_error") = defaults.MaxError, py::arg("skin_thickness") = 0.0,
      py::arg("drain_holes") = 0, py::arg("drain_diameter") = 0.0,
      py::arg("build_direction") = defaults.BuildDirection, py::arg("tiled") = true,
      py::arg("tile_voxels") = 0, py::arg("min_piece_volume") = defaults.MinPieceVolume,
      py::arg("min_void_volume") = defaults.MinVoidVolume, py::arg("part") = py::none(),
      py::arg("progress") = py::none(),
      (std::string(R"doc(
`lattice mesh`: the lattice file input meshed and written to output (.stl, .3mf or .svg; with
beam_lattice, a 3MF beam lattice with the mesh as its representation), whole or not at all; the
MeshReport. The same options give the same bytes as the tool.
)doc") +
       SettingsDoc)
          .c_str());
  module.def("stl_bytes", &StlBytes, py::arg("vertices"), py::arg("triangles"),
             py::arg("header") = "", R"doc(
The bytes of a binary STL file of the mesh: vertices (V, 3) real numbers, triangles (T, 3)
vertex indices below V. write_stl writes them to a file.
)doc");
}
