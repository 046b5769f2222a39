/*
 * Makes solids from a mesh file or from numpy arrays, answers point queries on them and lends them
 * to other bindings. Both makers check the path or the arrays with the interpreter lock held, then
 * release it and end in Build, which checks memory, takes the volume and builds the solid. Point
 * queries go through EachPoint, which checks the points under the lock and loops without it. The
 * Solid struct is local to this file, so other bindings reach its contents through SolidOf,
 * VolumeOf and SourceOf, which share the type check in Held.
 */
#include "SolidBindings.h"

#include "ArrayInput.h"
#include "PythonErrors.h"

#include "AvailableMemory.h"
#include "MemoryCosts.h"
#include "MeshSolid.h"
#include "SolidFile.h"
#include "TriangleMesh.h"

#include <pybind11/numpy.h>
#include <pybind11/stl/filesystem.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace py = pybind11;
using LatticeDesign::MeshSolid;
using LatticeDesign::TriangleMesh;

namespace {

// What a Python Solid holds; never changed once made, so queries may run on several threads.
struct Solid {
  // Held through a pointer, so the mesh keeps its address when a Solid is moved, and the reference
  // SolidOf returns does not depend on where the struct sits.
  std::unique_ptr<const MeshSolid> Mesh;
  // Taken from the triangle mesh while Build still has it, since that mesh is not a member.
  double Volume = 0.0;
  std::string Source;
};

// The vertex index is 32 bits wide; beyond that a mesh cannot be numbered.
constexpr py::ssize_t MostVertices = std::numeric_limits<std::uint32_t>::max();

// Checks the memory the solid's hierarchy takes before it is built, then builds it.
Solid Build(const TriangleMesh& mesh, const std::string& source) {
  // Both callers have released the interpreter lock by now, so nothing in here may touch a Python
  // object. A refusal leaves as a C++ exception and unwinds through the caller's release guard,
  // which takes the lock back before pybind11 translates it.
  LatticeMemory::Require(
      LatticeMemory::Times(mesh.Triangles().size(), LatticeMemory::BytesPerTriangle),
      "the solid of " + std::to_string(mesh.Triangles().size()) + " triangles (" + source + ")");
  Solid solid;
  solid.Volume = mesh.EnclosedVolume();
  solid.Mesh = std::make_unique<const MeshSolid>(mesh, source);
  solid.Source = source;
  return solid;
}

Solid SolidFromFile(const std::filesystem::path& file) {
  const std::string path = file.string();
  PythonErrors::RequireReadable(path);
  // The reader's callback runs without the lock, so it must do no more than append to this C++
  // vector.
  std::vector<std::string> warnings;
  TriangleMesh mesh;
  {
    const py::gil_scoped_release release;
    mesh = LatticeJobs::ReadSolidFile(
        path, "solid", [&warnings](const std::string& line) { warnings.push_back(line); });
  }
  // What the reader passed over (a 3MF package naming a part it does not hold), once the
  // interpreter is held again.
  for (const std::string& warning : warnings) {
    PythonErrors::Warn(warning);
  }
  // The lock is given up a second time for the build; mesh and path are plain C++ values, so it is
  // not needed.
  const py::gil_scoped_release release;
  return Build(mesh, path);
}

// Checks both arrays in full before making anything, so a bad row is reported by its number and
// the mesh receives finite vertices and existing corners.
Solid FromArrays(py::handle vertexArray, py::handle triangleArray) {
  const auto vertices = ArrayInput::Reals(vertexArray, "vertices", ArrayInput::AnyRows, 3);
  const auto triangles = ArrayInput::Ids(triangleArray, "triangles", ArrayInput::AnyRows, 3);
  const py::ssize_t vertexCount = vertices.shape(0);
  const py::ssize_t triangleCount = triangles.shape(0);
  if (vertexCount > MostVertices) {
    throw py::value_error("vertices: " + std::to_string(vertexCount) +
                          " rows, more than the 4294967295 a mesh can number");
  }
  const double* xyz = vertices.data();
  // The values are read as packed rows of three, so i / 3 is the row: value 7 is the y of row 2.
  for (py::ssize_t i = 0; i < 3 * vertexCount; ++i) {
    if (!std::isfinite(xyz[i])) {
      throw py::value_error("vertices: row " + std::to_string(i / 3) + " is not finite");
    }
  }
  const std::uint32_t* corner = triangles.data();
  for (py::ssize_t i = 0; i < 3 * triangleCount; ++i) {
    // Corners are unsigned, so one comparison covers the whole range. With 8 vertices, a corner of
    // 8 at i = 7 is refused as row 2; with no vertices, every corner is refused.
    if (corner[i] >= vertexCount) {
      throw py::value_error("triangles: row " + std::to_string(i / 3) + " names vertex " +
                            std::to_string(corner[i]) + ", not one of the " +
                            std::to_string(vertexCount) + " vertices");
    }
  }
  // The mesh's copy of the arrays, and then the hierarchy, planned before either is made.
  LatticeMemory::Require(
      LatticeMemory::Plus(LatticeMemory::Times(static_cast<std::uint64_t>(vertexCount), 24),
                          LatticeMemory::Times(static_cast<std::uint64_t>(triangleCount),
                                               LatticeMemory::BytesPerTriangle)),
      "a solid of " + std::to_string(triangleCount) + " triangles");
  // The guard stands after the two arrays and before the mesh. On return the mesh is therefore
  // freed without the lock, the lock is retaken, and the arrays' Python references are dropped
  // last, which needs it. Until then those arrays keep xyz and corner valid.
  const py::gil_scoped_release release;
  TriangleMesh mesh;
  mesh.Reserve(static_cast<std::size_t>(vertexCount), static_cast<std::size_t>(triangleCount));
  for (py::ssize_t i = 0; i < vertexCount; ++i) {
    mesh.AddVertex({xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]});
  }
  for (py::ssize_t i = 0; i < triangleCount; ++i) {
    // The indices go in unchanged, which relies on the vertices having been added in row order.
    mesh.AddTriangle({corner[3 * i], corner[3 * i + 1], corner[3 * i + 2]});
  }
  return Build(mesh, "the arrays");
}

// The points' array, every coordinate finite.
py::array_t<double> Points(py::handle points) {
  auto array = ArrayInput::Reals(points, "points", ArrayInput::AnyRows, 3);
  const double* xyz = array.data();
  for (py::ssize_t i = 0; i < 3 * array.shape(0); ++i) {
    if (!std::isfinite(xyz[i])) {
      throw py::value_error("points: row " + std::to_string(i / 3) + " is not finite");
    }
  }
  return array;
}

// Calls query once for each row of points and returns the answers in the same order; no points
// gives an empty array. query runs without the interpreter lock, so it may use just the mesh and
// plain values.
template <class T, class Query>
py::array_t<T> EachPoint(const Solid& solid, py::handle points, Query query) {
  const auto array = Points(points);
  const py::ssize_t count = array.shape(0);
  // Made before the lock is released, since creating a numpy array needs it; the loop then writes
  // through the raw pointer.
  py::array_t<T> out(count);
  const double* xyz = array.data();
  T* answer = out.mutable_data();
  {
    const py::gil_scoped_release release;
    for (py::ssize_t i = 0; i < count; ++i) {
      answer[i] = query(*solid.Mesh, MeshSolid::Point{xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]});
    }
  }
  return out;
}

// Copies the box into two new arrays at each call, so a caller who writes to them does not change
// the Solid.
py::tuple Bounds(const Solid& solid) {
  const auto box = solid.Mesh->Box();
  py::array_t<double> low(3);
  py::array_t<double> high(3);
  for (py::ssize_t axis = 0; axis < 3; ++axis) {
    low.mutable_at(axis) = box[0][static_cast<std::size_t>(axis)];
    high.mutable_at(axis) = box[1][static_cast<std::size_t>(axis)];
  }
  return py::make_tuple(low, high);
}

std::string DescribeSolid(const Solid& solid) {
  const auto box = solid.Mesh->Box();
  std::ostringstream text;
  // Six significant digits for the volume and bounds, so 1234.5678 shows as 1234.57; the triangle
  // count is not affected.
  text.precision(6);
  text << "<latticemodel.Solid: " << solid.Mesh->TriangleCount() << " triangles, volume "
       << solid.Volume << ", bounds (" << box[0][0] << ", " << box[0][1] << ", " << box[0][2]
       << ") to (" << box[1][0] << ", " << box[1][1] << ", " << box[1][2] << ")>";
  return text.str();
}

// The type is tested before the cast so that a wrong argument gets a TypeError naming its type,
// such as NoneType for None, and not pybind11's general cast error. The result refers into the
// Python object and does not keep it alive.
const Solid& Held(py::handle object) {
  if (!py::isinstance<Solid>(object)) {
    throw py::type_error(std::string("expected a latticemodel.Solid, not ") +
                         py::str(py::type::of(object).attr("__name__")).cast<std::string>());
  }
  return object.cast<const Solid&>();
}

} // namespace

const MeshSolid& SolidBindings::SolidOf(py::handle solid) {
  return *Held(solid).Mesh;
}

double SolidBindings::VolumeOf(py::handle solid) {
  return Held(solid).Volume;
}

// Returns a copy, which stays valid after the Python object is gone, unlike the reference from
// SolidOf.
std::string SolidBindings::SourceOf(py::handle solid) {
  return Held(solid).Source;
}

// Until this has run, Solid is not a registered type and Held refuses every object.
void SolidBindings::Bind(py::module_& module) {
  py::class_<Solid> solid(module, "Solid", R"doc(
The solid a closed triangle mesh bounds, read once and queried as often as needed: which
points lie inside, how far points are from the surface, its volume and bounds.

Solid(path) reads an STL (.stl) or 3MF (.3mf) file; Solid.from_arrays(vertices, triangles)
takes the mesh from arrays. The mesh must be closed (every edge shared by exactly two
triangles). Overlapping shells make one solid (their union); a shell turned inward within
another is a cavity. A Solid never changes, and may be queried from several threads at once.
)doc");
  // SolidFromFile returns by value and pybind11 moves the result into the new instance; the
  // unique_ptr member rules out a copy.
  solid.def(py::init(&SolidFromFile), py::arg("path"), R"doc(
Reads the solid from an STL or 3MF file (the extension says which, in any case).

Raises OSError when the file cannot be read, ValueError when it is not a closed mesh or not
an .stl or .3mf file, MemoryError when the solid would not fit in the memory budget.
)doc");
  solid.def_static("from_arrays", &FromArrays, py::arg("vertices"), py::arg("triangles"), R"doc(
The solid of the mesh with vertices (real numbers, shape (V, 3), every one finite) and
triangles (integers, shape (T, 3), each a vertex index in [0, V)).

Raises ValueError naming the row for a vertex that is not finite or a corner that names no
vertex, and for a mesh that is not closed or bounds no volume; MemoryError when the solid
would not fit in the memory budget.
)doc");
  solid.def(
      "inside",
      [](const Solid& self, py::handle points) {
        return EachPoint<bool>(self, points, [](const MeshSolid& mesh, const MeshSolid::Point& p) {
          return mesh.Inside(p);
        });
      },
      py::arg("points"), R"doc(
Whether each point (real numbers, shape (N, 3), finite) lies inside the solid: bool array of
shape (N,). Decided by the winding number, as a fill decides it; a point on the surface
itself may come out either way.
)doc");
  solid.def(
      "distance",
      [](const Solid& self, py::handle points, bool isSigned) {
        return EachPoint<double>(self, points,
                                 [isSigned](const MeshSolid& mesh, const MeshSolid::Point& p) {
                                   // isSigned is already a C++ bool captured by value, so testing
                                   // it at each point needs no lock.
                                   return isSigned ? mesh.SignedDistance(p) : mesh.Distance(p);
                                 });
      },
      py::arg("points"), py::arg("signed") = true, R"doc(
The distance from each point (real numbers, shape (N, 3), finite) to the nearest point of the
surface: float64 array of shape (N,). Signed by default: negative inside the solid, positive
outside; with signed=False, the distance itself.
)doc");
  solid.def_property_readonly(
      "volume", [](const Solid& self) { return self.Volume; },
      "The volume the surface encloses (from the divergence theorem).");
  solid.def_property_readonly("bounds", &Bounds,
                              "The box around every triangle, as (min, max): two float64 arrays "
                              "of shape (3,).");
  solid.def_property_readonly(
      "num_triangles", [](const Solid& self) { return self.Mesh->TriangleCount(); },
      "The number of triangles of the mesh.");
  solid.def_property_readonly(
      "source", [](const Solid& self) { return self.Source; },
      "Where the mesh came from: the file's path, or \"the arrays\".");
  solid.def("__repr__", &DescribeSolid);
}
