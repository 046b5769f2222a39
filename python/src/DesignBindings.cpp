#include "DesignBindings.h"

#include "ArrayInput.h"
#include "LatticeAccess.h"
#include "LatticeHandle.h"
#include "PythonErrors.h"

#include "AvailableMemory.h"
#include "DesignError.h"
#include "JoinedLatticeGenerator.h"
#include "LatticeCleaner.h"
#include "LatticeMeasures.h"
#include "LatticeNBModel.h"
#include "LatticeWelder.h"
#include "MemoryCosts.h"
#include "MeshSolid.h"
#include "SolidFile.h"
#include "SolidFiller.h"
#include "UnitCell.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace py = pybind11;
using namespace LatticeDesign;

namespace {

// Raises the OSError the system gives for a file that cannot be opened for reading.
void CheckReadable(const std::string& path) {
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) {
    PythonErrors::RaiseFileError(EISDIR, path);
  }
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    std::fclose(file);
  } else {
    PythonErrors::RaiseFileError(errno, path);
  }
}

// One number for all three axes, or three.
template <class T>
std::array<T, 3> Triple(const py::handle& value, const char* name) {
  if (py::isinstance<py::sequence>(value) && !py::isinstance<py::str>(value)) {
    const auto items = value.cast<py::sequence>();
    if (items.size() != 3) {
      throw py::value_error(std::string(name) + " must be one number or three");
    }
    return {items[0].cast<T>(), items[1].cast<T>(), items[2].cast<T>()};
  }
  const T one = value.cast<T>();
  return {one, one, one};
}

UnitCell CellOf(const std::string& cell) {
  const auto& names = UnitCell::BuiltInNames();
  if (std::find(names.begin(), names.end(), cell) != names.end()) {
    return UnitCell::BuiltIn(cell);
  }
  if (cell.find('/') == std::string::npos && cell.find('.') == std::string::npos) {
    std::string known;
    for (const auto& name : names) {
      known += (known.empty() ? "" : ", ") + name;
    }
    throw py::value_error("unknown cell '" + cell + "': use " + known + " or a JSON cell file");
  }
  CheckReadable(cell);
  return UnitCell::FromFile(cell);
}

py::object NewLattice(std::unique_ptr<LatticeNBModel> model) {
  return py::cast(LatticeHandle(std::move(model)));
}

// The tool's default radius: 5 % of the shortest cell edge.
double DefaultRadius(const std::optional<double>& radius, const double (&edges)[3]) {
  return radius ? *radius : 0.05 * std::min({edges[0], edges[1], edges[2]});
}

py::object Generate(const std::string& cellName, const py::handle& cells, const py::handle& size,
                    std::optional<double> givenRadius, std::optional<double> innerRadius,
                    const py::handle& origin, std::optional<double> minRadius) {
  const UnitCell cell = CellOf(cellName);
  BlockSettings settings;
  const auto counts = Triple<std::int64_t>(cells, "cells");
  for (int axis = 0; axis < 3; ++axis) {
    if (counts[axis] < 1 || counts[axis] > 0xFFFFFFFF) {
      throw py::value_error("cells must be at least 1 along each axis");
    }
    settings.Cells[axis] = static_cast<std::uint32_t>(counts[axis]);
  }
  const auto edges = Triple<double>(size, "size");
  const auto corner = Triple<double>(origin, "origin");
  std::copy(edges.begin(), edges.end(), settings.CellSize);
  std::copy(corner.begin(), corner.end(), settings.Origin);
  const double radius = DefaultRadius(givenRadius, settings.CellSize);
  settings.CornerRadius = radius;
  settings.InnerRadius = innerRadius.value_or(radius);
  settings.MinRadius = minRadius;
  // Planned before anything is built, as the tool plans it.
  const JoinedLatticeGenerator::Counts planned = JoinedLatticeGenerator::Count(cell, settings);
  LatticeMemory::Require(
      LatticeMemory::Plus(LatticeMemory::ModelBytes(planned.Nodes, planned.Beams),
                          planned.ScratchBytes),
      std::to_string(settings.Cells[0]) + " x " + std::to_string(settings.Cells[1]) + " x " +
          std::to_string(settings.Cells[2]) + " " + cell.Name() + " cells (" +
          std::to_string(planned.Nodes) + " nodes, " + std::to_string(planned.Beams) + " beams)");
  std::unique_ptr<LatticeNBModel> model;
  {
    const py::gil_scoped_release release;
    model = JoinedLatticeGenerator::Generate(cell, settings);
  }
  return NewLattice(std::move(model));
}

py::object Fill(const std::filesystem::path& solidPath, const std::string& cellName,
                const py::handle& size, std::optional<double> givenRadius,
                std::optional<double> innerRadius, const py::handle& origin,
                const py::handle& rotation, std::optional<double> minRadius, double minLength,
                bool largestPartOnly) {
  const std::string path = solidPath.string();
  std::string extension = solidPath.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension != ".stl" && extension != ".3mf") {
    throw py::value_error(path + ": a solid is read from an .stl or a .3mf file");
  }
  CheckReadable(path);
  const UnitCell cell = CellOf(cellName);
  FillSettings settings;
  settings.CellSize = Triple<double>(size, "size");
  settings.Origin = Triple<double>(origin, "origin");
  settings.RotationDegrees = Triple<double>(rotation, "rotation");
  const double radius =
      givenRadius
          ? *givenRadius
          : 0.05 * std::min({settings.CellSize[0], settings.CellSize[1], settings.CellSize[2]});
  settings.CornerRadius = radius;
  settings.InnerRadius = innerRadius.value_or(radius);
  settings.MinRadius = minRadius;
  settings.MinLength = minLength;
  settings.LargestPartOnly = largestPartOnly;
  std::unique_ptr<LatticeNBModel> model;
  {
    const py::gil_scoped_release release;
    const TriangleMesh mesh = LatticeJobs::ReadSolidFile(path);
    const MeshSolid solid(mesh, path);
    // Planned before anything is built, as the tool plans it.
    const SolidFiller::Estimate plan =
        SolidFiller::Plan(cell, solid, mesh.EnclosedVolume(), settings);
    LatticeMemory::Require(LatticeMemory::Plus(plan.Bytes, solid.MemoryBytes()), "filling " + path);
    model = SolidFiller::Fill(cell, solid, settings);
  }
  return NewLattice(std::move(model));
}

py::tuple Weld(const LatticeHandle& lattice, double tolerance) {
  const LatticeAccess access(lattice, LatticeAccess::Mode::Read);
  LatticeWelder::Report report;
  std::unique_ptr<LatticeNBModel> model;
  {
    const py::gil_scoped_release release;
    model = LatticeWelder::Weld(lattice.Model(), tolerance, report);
  }
  py::dict figures;
  figures["merged_nodes"] = report.MergedNodes;
  figures["collapsed_beams"] = report.CollapsedBeams;
  figures["duplicate_beams"] = report.DuplicateBeams;
  return py::make_tuple(NewLattice(std::move(model)), figures);
}

py::tuple Clean(const LatticeHandle& lattice, bool removeZeroLength, double zeroLength,
                const std::string& dangling, std::uint32_t minPartNodes) {
  CleanSettings settings;
  settings.RemoveZeroLength = removeZeroLength;
  settings.ZeroLength = zeroLength;
  settings.MinPartNodes = minPartNodes;
  if (dangling == "keep") {
    settings.DanglingBeams = CleanSettings::Dangling::Keep;
  } else if (dangling == "once") {
    settings.DanglingBeams = CleanSettings::Dangling::Once;
  } else if (dangling == "repeatedly") {
    settings.DanglingBeams = CleanSettings::Dangling::Repeatedly;
  } else {
    throw py::value_error("dangling must be 'keep', 'once' or 'repeatedly', not '" + dangling +
                          "'");
  }
  const LatticeAccess access(lattice, LatticeAccess::Mode::Read);
  LatticeCleaner::Report report;
  std::unique_ptr<LatticeNBModel> model;
  {
    const py::gil_scoped_release release;
    model = LatticeCleaner::Clean(lattice.Model(), settings, report);
  }
  py::dict figures;
  figures["zero_length_beams"] = report.ZeroLengthBeams;
  figures["dangling_beams"] = report.DanglingBeams;
  figures["stranded_nodes"] = report.StrandedNodes;
  figures["small_parts"] = report.SmallParts;
  figures["small_part_nodes"] = report.SmallPartNodes;
  figures["small_part_beams"] = report.SmallPartBeams;
  return py::make_tuple(NewLattice(std::move(model)), figures);
}

py::dict Measures(const LatticeHandle& lattice, std::optional<double> solidVolume) {
  const LatticeAccess access(lattice, LatticeAccess::Mode::Read);
  std::optional<LatticeMeasures> measured;
  {
    const py::gil_scoped_release release;
    measured = LatticeMeasures::Of(lattice.Model(), solidVolume);
  }
  const LatticeMeasures& m = *measured;
  py::dict figures;
  figures["nodes"] = m.Nodes;
  figures["beams"] = m.Beams;
  figures["length_count"] = m.LengthCount;
  figures["min_length"] = m.MinLength;
  figures["max_length"] = m.MaxLength;
  figures["mean_length"] = m.MeanLength;
  py::array_t<std::uint64_t> valences(static_cast<py::ssize_t>(m.Valences.size()));
  std::copy(m.Valences.begin(), m.Valences.end(), valences.mutable_data());
  figures["valences"] = valences;
  figures["strut_volume"] = m.StrutVolume;
  figures["box_min"] = py::make_tuple(m.BoxMin[0], m.BoxMin[1], m.BoxMin[2]);
  figures["box_max"] = py::make_tuple(m.BoxMax[0], m.BoxMax[1], m.BoxMax[2]);
  figures["box_volume"] = m.BoxVolume;
  figures["reference_volume"] = m.ReferenceVolume;
  figures["against_solid"] = m.AgainstSolid;
  figures["solid_volume"] = m.SolidVolume;
  figures["relative_density"] = m.RelativeDensity;
  return figures;
}

} // namespace

void DesignBindings::Bind(py::module_& module) {
  PythonErrors::TranslateToValueError<DesignError>();

  module.def("generate", &Generate, py::arg("cell") = "bcc", py::arg("cells") = 10,
             py::arg("size") = 1.0, py::arg("radius") = py::none(),
             py::arg("inner_radius") = py::none(), py::arg("origin") = 0.0,
             py::arg("min_radius") = py::none(), R"doc(
A block of unit cells as one joined Lattice: nodes on shared corners, edges and faces exist
once, ids from 0 with x fastest.

cell: a built-in cell name (cubic, bcc, fcc, octet, diamond, kelvin) or the path of a JSON cell
file; cells: cells along x, y, z (one number or three); size: the cell's edges (one or three);
radius: the radius at the cell's corner nodes (default: 5% of the shortest cell edge, as the
lattice tool takes it), inner_radius at its other nodes (default: radius); origin: the block's
lowest corner; min_radius: no radius below it afterwards. The memory the block takes is
planned first: MemoryError, with the figures, before anything is built when it does not fit.
Raises ValueError for a setting out of range, OSError for a cell file that cannot be read.
)doc");
  module.def("fill", &Fill, py::arg("solid_path"), py::arg("cell") = "bcc", py::arg("size") = 1.0,
             py::arg("radius") = py::none(), py::arg("inner_radius") = py::none(),
             py::arg("origin") = 0.0, py::arg("rotation") = 0.0, py::arg("min_radius") = py::none(),
             py::arg("min_length") = 0.0, py::arg("largest_part_only") = false, R"doc(
The solid of a closed mesh (an .stl or .3mf file) filled with a joined lattice trimmed to it:
beams crossing the surface are cut there, with a node on the surface.

cell, size, radius, inner_radius and min_radius as for generate; origin: where a cell corner
lies; rotation: the lattice's turn about x, then y, then z, in degrees, around origin;
min_length: pieces of beams shorter than this are left out; largest_part_only: keep only the
connected part with the most nodes. Raises OSError when the file cannot be read,
ValueError when it is not a closed mesh or a setting is out of range, and MemoryError, with
the figures, before the lattice is built when it would not fit.
)doc");
  module.def("weld", &Weld, py::arg("lattice"), py::arg("tolerance"), R"doc(
A new Lattice in which nodes closer together than tolerance are one node, and a dict of what
changed (merged_nodes, collapsed_beams, duplicate_beams). Nodes and beams are numbered again
from 0. Raises ValueError for a negative or non-finite tolerance.
)doc");
  module.def("clean", &Clean, py::arg("lattice"), py::arg("remove_zero_length") = true,
             py::arg("zero_length") = 0.0, py::arg("dangling") = "keep",
             py::arg("min_part_nodes") = 0, R"doc(
A new Lattice without beams no longer than zero_length (when remove_zero_length), without
dangling beams (dangling: "keep", "once" or "repeatedly") and without connected parts of fewer
than min_part_nodes nodes, and a dict of what was removed. Nodes and beams are numbered again
from 0.
)doc");
  module.def("measures", &Measures, py::arg("lattice"), py::arg("solid_volume") = py::none(),
             R"doc(
The lattice's figures as a dict: nodes, beams, length_count, min_length, max_length,
mean_length, valences (array: nodes by number of beam ends met), strut_volume (sum of the
beams' truncated cones, overlaps counted per beam), solid_volume (the union of the beams'
round cones, overlaps counted once), box_min, box_max, box_volume, reference_volume
(solid_volume when given, the part's volume, else the node box's), against_solid and
relative_density (the solid's volume over the reference volume).
)doc");
}
