/*
 * Exposes the design library's UnitCell to Python directly, with no wrapper struct. A cell is made
 * from a built-in name, JSON text or a file, each route making its own check before calling the
 * library. The property readers then copy the cell's nodes, beams, radii and corner flags into new
 * numpy arrays at each read, so writing to an array does not change the cell. Arrays about nodes
 * share the cell's node order, so row i means the same node in each of them. Other bindings get
 * the C++ cell through CellOf.
 */
#include "UnitCellBindings.h"

#include "PythonErrors.h"

#include "UnitCell.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

namespace py = pybind11;
using LatticeDesign::UnitCell;

namespace {

UnitCell BuiltIn(const std::string& name) {
  const auto& names = UnitCell::BuiltInNames();
  // Looked up first, so that UnitCell::BuiltIn is called here with a listed name, and a miss can
  // tell the caller the choices.
  if (std::find(names.begin(), names.end(), name) == names.end()) {
    std::string known;
    for (const auto& each : names) {
      // The separator goes before each name but the first, so a, b and c become "a, b, c".
      known += (known.empty() ? "" : ", ") + each;
    }
    // Shown escaped, as the cell names are: the name may be anything a caller typed.
    throw py::value_error("unknown cell " + py::repr(py::str(name)).cast<std::string>() +
                          ": the built-in cells are " + known +
                          " (UnitCell.from_json and UnitCell.from_file read others)");
  }
  return UnitCell::BuiltIn(name);
}

UnitCell CellFromFile(const std::filesystem::path& file) {
  const std::string path = file.string();
  // Comes before the parse, so a file that cannot be read is reported as that and not as a bad
  // cell.
  PythonErrors::RequireReadable(path);
  return UnitCell::FromFile(path);
}

UnitCell FromJson(const std::string& text, const std::string& source) {
  // The length is tested before any parsing; text exactly at the limit passes. source leads this
  // message and is handed on to the parser as well.
  if (text.size() > UnitCell::CellFileByteLimit) {
    throw py::value_error(source + ": " + std::to_string(text.size()) +
                          " characters, more than the " +
                          std::to_string(UnitCell::CellFileByteLimit) + " a cell may take");
  }
  return UnitCell::FromJson(text, source);
}

// The nodes' positions as (N, 3) values of T: the steps divided by scale.
template <class T>
py::array_t<T> Positions(const UnitCell& cell, double scale) {
  // With a scale of 4, a node at step 3 comes out as 0.75. The division is done in double and cast
  // to T last, so an integer T suits only a scale that leaves whole numbers, as 1.0 does.
  const auto& nodes = cell.Nodes();
  py::array_t<T> out({static_cast<py::ssize_t>(nodes.size()), py::ssize_t{3}});
  // This view does no bounds checks; the loops stay inside because the array was sized from the
  // same nodes.
  auto view = out.template mutable_unchecked<2>();
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    for (std::size_t axis = 0; axis < 3; ++axis) {
      view(static_cast<py::ssize_t>(i), static_cast<py::ssize_t>(axis)) =
          static_cast<T>(nodes[i].Position[axis] / scale);
    }
  }
  return out;
}

// Copies the beams in the cell's order, start in column 0 and end in column 1. The values are node
// indices, so they can index the rows of the positions array. A cell without beams gives shape (0,
// 2).
py::array_t<std::uint32_t> Beams(const UnitCell& cell) {
  const auto& beams = cell.Beams();
  py::array_t<std::uint32_t> out({static_cast<py::ssize_t>(beams.size()), py::ssize_t{2}});
  auto view = out.mutable_unchecked<2>();
  for (std::size_t i = 0; i < beams.size(); ++i) {
    view(static_cast<py::ssize_t>(i), 0) = beams[i].Start;
    view(static_cast<py::ssize_t>(i), 1) = beams[i].End;
  }
  return out;
}

py::array_t<double> NodeRadii(const UnitCell& cell) {
  const auto& nodes = cell.Nodes();
  py::array_t<double> out(static_cast<py::ssize_t>(nodes.size()));
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    // A radius is optional for each node, and a float64 array has no None, so NaN marks a node
    // without one. Callers must test with isnan, as NaN compares unequal to itself.
    out.mutable_at(static_cast<py::ssize_t>(i)) =
        nodes[i].Radius.value_or(std::numeric_limits<double>::quiet_NaN());
  }
  return out;
}

py::array_t<bool> Corners(const UnitCell& cell) {
  // The count is narrowed to 32 bits to match the index handed to IsCorner.
  const auto count = static_cast<std::uint32_t>(cell.Nodes().size());
  py::array_t<bool> out(static_cast<py::ssize_t>(count));
  for (std::uint32_t i = 0; i < count; ++i) {
    out.mutable_at(static_cast<py::ssize_t>(i)) = cell.IsCorner(i);
  }
  return out;
}

std::string DescribeCell(const UnitCell& cell) {
  // The name goes in as it stands, which relies on Name() having escaped control characters
  // already.
  return "<latticemodel.UnitCell " + cell.Name() + ": " + std::to_string(cell.Nodes().size()) +
         " nodes, " + std::to_string(cell.Beams().size()) + " beams, in steps of 1/" +
         std::to_string(cell.Denominator()) + ">";
}

} // namespace

// Tests the type before the cast, so passing a string gives a TypeError ending in "not str". The
// reference points into the Python object, so the caller must hold that object while using it.
const UnitCell& UnitCellBindings::CellOf(py::handle cell) {
  if (!py::isinstance<UnitCell>(cell)) {
    throw py::type_error(std::string("expected a latticemodel.UnitCell, not ") +
                         py::str(py::type::of(cell).attr("__name__")).cast<std::string>());
  }
  return cell.cast<const UnitCell&>();
}

// Must run before CellOf can accept anything, since an unregistered type matches no object.
void UnitCellBindings::Bind(py::module_& module) {
  py::class_<UnitCell> cell(module, "UnitCell", R"doc(
The strut pattern of one cell of a lattice: nodes in unit coordinates (0 to 1 on each axis,
in steps of 1 / denominator) and beams between them.

UnitCell(name) is a built-in cell (UnitCell.built_in_names() lists them);
UnitCell.from_json(text) and UnitCell.from_file(path) read a cell as the lattice tool's
--cell-file does: {"name": ..., "nodes": [[x, y, z], ...], "beams": [[a, b], ...],
"radii": [r, ...]}. A UnitCell never changes.
)doc");
  cell.def(py::init(&BuiltIn), py::arg("name"),
           "The built-in cell of that name. Raises ValueError for an unknown name.");
  cell.def_static("from_json", &FromJson, py::arg("text"), py::arg("source") = "the JSON text",
                  R"doc(
The cell that the JSON text describes. Raises ValueError, its message starting with source,
when the text is not such a cell (a node outside the cube or repeated, a beam naming a missing
node or repeated, coordinates on no common grid of at most 1000 steps, ...).
)doc");
  cell.def_static("from_file", &CellFromFile, py::arg("path"), R"doc(
The cell in the JSON file at path. Raises OSError when the file cannot be read and ValueError
when it holds more than 4 MB or is not a cell.
)doc");
  cell.def_static(
      "built_in_names", [] { return UnitCell::BuiltInNames(); },
      "The names of the built-in cells, in the order shown to users.");
  cell.def_property_readonly(
      "name", [](const UnitCell& self) { return self.Name(); },
      "The cell's name, control characters escaped.");
  cell.def_property_readonly("denominator", &UnitCell::Denominator,
                             "The steps per cell edge in which node positions are given.");
  cell.def_property_readonly(
      "nodes", [](const UnitCell& self) { return Positions<double>(self, self.Denominator()); },
      "The nodes' positions in unit coordinates: float64, shape (N, 3).");
  // Dividing by 1.0 keeps the steps whole, so these values are exact where the unit coordinates
  // may be rounded, as 1/3 is.
  cell.def_property_readonly(
      "node_steps", [](const UnitCell& self) { return Positions<std::int32_t>(self, 1.0); },
      "The nodes' positions in steps of 1 / denominator: int32, shape (N, 3).");
  // Each read builds the array again, so a loop should read the property once and keep the result.
  cell.def_property_readonly("beams", &Beams,
                             "Each beam's start and end node index: uint32, shape (B, 2).");
  cell.def_property_readonly(
      "node_radii", &NodeRadii,
      "The radius the cell gives each node, in length units, NaN where it gives none: float64, "
      "shape (N,).");
  cell.def_property_readonly(
      "corners", &Corners,
      "Whether each node lies at one of the cube's corners: bool, shape (N,).");
  cell.def("__repr__", &DescribeCell);
}
