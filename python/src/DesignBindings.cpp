/*
 * Exposes the design jobs to Python: making a block of cells, filling a solid, welding, cleaning
 * and measuring. Each function converts its Python arguments into the job's options, runs the job
 * through PythonProgress and wraps the outcome. Generate and Fill share the helpers for cells,
 * radii and per-axis values, while Weld, Clean and Measures first take read access to an existing
 * lattice. Those three work from that lattice without replacing it: Weld and Clean return a new
 * one, and Measures returns figures. Argument errors found here are raised before a job starts.
 */
#include "DesignBindings.h"

#include "ArrayInput.h"
#include "LatticeAccess.h"
#include "LatticeHandle.h"
#include "PythonErrors.h"

#include "PatternLatticeHandle.h"
#include "PythonProgress.h"
#include "ReportTables.h"
#include "SolidBindings.h"
#include "UnitCellBindings.h"

#include "CleanJob.h"
#include "DesignError.h"
#include "FillJob.h"
#include "GenerateJob.h"
#include "InfoJob.h"
#include "JobError.h"
#include "LatticeMeasures.h"
#include "LatticeNBModel.h"
#include "UnitCell.h"
#include "WeldJob.h"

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
  // Directories are tested first because on Linux fopen can open one for reading and fail only at
  // the first read. With the error code overload a missing path does not throw but gives false,
  // and fopen then supplies the reason.
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) {
    PythonErrors::RaiseFileError(EISDIR, path);
  }
  // Opened and closed at once: this shows that the file can be opened and says nothing about its
  // contents.
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    std::fclose(file);
  } else {
    // errno is read straight after the failed fopen, before another call can overwrite it.
    PythonErrors::RaiseFileError(errno, path);
  }
}

// One number for all three axes, or three.
template <class T>
std::array<T, 3> Triple(const py::handle& value, const char* name) {
  // A str is a sequence in Python too, so it is excluded; otherwise "123" would be taken for three
  // items. With T = double, (1, 2, 3) gives {1, 2, 3} and 2 gives {2, 2, 2}.
  if (py::isinstance<py::sequence>(value) && !py::isinstance<py::str>(value)) {
    const auto items = value.cast<py::sequence>();
    if (items.size() != 3) {
      throw py::value_error(std::string(name) + " must be one number or three");
    }
    return {items[0].cast<T>(), items[1].cast<T>(), items[2].cast<T>()};
  }
  // Text or another unsuitable object fails in this cast, not with the message above.
  const T one = value.cast<T>();
  return {one, one, one};
}

// Ownership of the model passes to the handle, and from there to the Python object.
py::object NewLattice(std::unique_ptr<LatticeNBModel> model) {
  return py::cast(LatticeHandle(std::move(model)));
}

// The radius arguments of generate and fill, into the jobs' one record of them.
LatticeJobs::RadiusOptions RadiiOf(std::optional<double> radius, std::optional<double> innerRadius,
                                   std::optional<double> minRadius, const std::string& grade,
                                   const py::handle& gradeRange) {
  // The three radii stay optional, so the job can tell a radius not given from one given as zero.
  LatticeJobs::RadiusOptions radii;
  radii.Radius = radius;
  radii.InnerRadius = innerRadius;
  radii.MinRadius = minRadius;
  radii.Grade = grade;
  // With None, GradeMin and GradeMax keep whatever RadiusOptions starts them with. The order of
  // the two numbers is not checked here.
  if (!gradeRange.is_none()) {
    const auto range = gradeRange.cast<std::vector<double>>();
    if (range.size() != 2) {
      throw py::value_error("grade_range must be two numbers: the smallest and largest radius");
    }
    radii.GradeMin = range[0];
    radii.GradeMax = range[1];
  }
  return radii;
}

// A cell argument: a built-in name, or else the path of a JSON cell file.
void SetCell(const std::string& cell, std::string& name, std::string& file) {
  // Writes either name or file and leaves the other as the caller had it. Generate and Fill both
  // use it, so a cell argument means the same in each.
  const auto& names = UnitCell::BuiltInNames();
  if (std::find(names.begin(), names.end(), cell) != names.end()) {
    name = cell;
    return;
  }
  // Text with neither a slash nor a dot is taken for a mistyped name: "bccc" gets the list of
  // known cells, while "my.json" goes on as a file. A cell file without an extension has to be
  // given as ./mycell.
  if (cell.find('/') == std::string::npos && cell.find('.') == std::string::npos) {
    std::string known;
    for (const auto& builtIn : names) {
      known += (known.empty() ? "" : ", ") + builtIn;
    }
    throw py::value_error("unknown cell '" + cell + "': use " + known + " or a JSON cell file");
  }
  // Checked before the job runs, so a missing cell file surfaces as OSError with the system's
  // reason.
  CheckReadable(cell);
  file = cell;
}

py::object Generate(const std::string& cellName, const py::handle& cells, const py::handle& size,
                    std::optional<double> radius, std::optional<double> innerRadius,
                    const py::handle& origin, std::optional<double> minRadius,
                    const std::string& grade, const py::handle& gradeRange, bool stamp,
                    const py::object& progress, bool withReport) {
  LatticeJobs::GenerateOptions options;
  SetCell(cellName, options.Cell, options.CellFile);
  // Read as signed 64-bit numbers so that negative and oversized counts arrive here intact and can
  // be refused. The upper bound is the largest 32-bit value: without it, 4294967296 would become 0
  // in the cast below.
  const auto counts = Triple<std::int64_t>(cells, "cells");
  for (std::size_t axis = 0; axis < 3; ++axis) {
    if (counts[axis] < 1 || counts[axis] > 0xFFFFFFFF) {
      throw py::value_error("cells must be at least 1 along each axis");
    }
    options.Cells[axis] = static_cast<std::uint32_t>(counts[axis]);
  }
  // Size and origin are only brought to three values here; their ranges are not tested in this
  // function.
  options.CellSize = Triple<double>(size, "size");
  options.Origin = Triple<double>(origin, "origin");
  options.Radii = RadiiOf(radius, innerRadius, minRadius, grade, gradeRange);
  options.Stamp = stamp;
  // Created after the arguments are converted, so a bad setting raises before the progress
  // callable comes into play.
  PythonProgress interrupter(progress);
  LatticeJobs::GeneratedLattice generated =
      interrupter.Run([&] { return LatticeJobs::BuildGenerate(options, interrupter); });
  // The report, not the stamp argument, decides the kind of handle, so the Python type follows
  // what the job really built.
  const bool stamped = generated.Report.Stamped;
  py::object lattice =
      stamped ? py::cast(PatternLatticeHandle(LatticeHandle(std::move(generated.Lattice))))
              : NewLattice(std::move(generated.Lattice));
  // The explicit py::object gives both arms of the conditional one type; a tuple and an object
  // would otherwise have to be reconciled by the compiler.
  return withReport ? py::object(py::make_tuple(lattice, generated.Report)) : lattice;
}

// A path argument: str or os.PathLike.
bool IsPath(const py::handle& value) {
  // Testing for __fspath__ admits pathlib paths and any other class that follows the protocol.
  // Bytes do not pass and are treated as not a path.
  return py::isinstance<py::str>(value) || py::hasattr(value, "__fspath__");
}

py::object Fill(const py::object& given, const py::object& cell, const py::handle& size,
                std::optional<double> radius, std::optional<double> innerRadius,
                const py::handle& origin, const py::handle& rotation,
                std::optional<double> minRadius, double minLength, bool largestPartOnly,
                const std::string& grade, const py::handle& gradeRange, const py::object& progress,
                bool withReport, double minStub, const py::object& solidPath) {
  // solid_path is the keyword's earlier name, still read.
  if (!given.is_none() && !solidPath.is_none()) {
    // Both names given is an error even when they hold the same object, since neither takes
    // precedence.
    throw py::type_error("fill() takes solid or solid_path (its earlier name), not both");
  }
  // Both parameters default to None in the binding, so Python itself does not notice a missing
  // solid and the test has to be made here.
  if (given.is_none() && solidPath.is_none()) {
    throw py::type_error("fill() needs the solid: a Solid or the path of an .stl or .3mf file");
  }
  const py::object& solid = given.is_none() ? solidPath : given;
  LatticeJobs::FillOptions options;
  // A Solid or a UnitCell goes to the job as it is: read once, filled as often as asked.
  LatticeJobs::FillInputs held;
  if (IsPath(solid)) {
    // A path fills options.Solid and leaves held without a solid; an object does the reverse. The
    // job receives both records and so sees exactly one source.
    options.Solid = py::module_::import("os").attr("fspath")(solid).cast<std::string>();
    // The system's reason for a file that cannot be read, as OSError; the rest is the job's.
    CheckReadable(options.Solid);
  } else {
    // This is a plain address with no ownership. It stays valid during the run because the call's
    // arguments keep the Python object alive until Fill returns.
    held.Solid = &SolidBindings::SolidOf(solid);
    held.SolidVolume = SolidBindings::VolumeOf(solid);
    held.SolidName = SolidBindings::SourceOf(solid);
  }
  // The cell is settled separately from the solid, so the two can be mixed: a Solid with a cell
  // name, or a path with a UnitCell. As above, a UnitCell is only pointed to and not owned.
  if (IsPath(cell)) {
    SetCell(py::module_::import("os").attr("fspath")(cell).cast<std::string>(), options.Cell,
            options.CellFile);
  } else {
    held.Cell = &UnitCellBindings::CellOf(cell);
  }
  options.CellSize = Triple<double>(size, "size");
  options.Origin = Triple<double>(origin, "origin");
  // One number turns the lattice by that angle about each axis in turn: rotation=90 means (90, 90,
  // 90), not a single turn about z.
  options.Rotation = Triple<double>(rotation, "rotation");
  options.Radii = RadiiOf(radius, innerRadius, minRadius, grade, gradeRange);
  options.MinLength = minLength;
  options.MinStub = minStub;
  options.LargestPart = largestPartOnly;
  PythonProgress interrupter(progress);
  // Both options and held are captured by reference, so they have to stay unchanged until Run
  // returns.
  LatticeJobs::FilledLattice filled =
      interrupter.Run([&] { return LatticeJobs::BuildFill(options, held, interrupter); });
  // Passed on whether or not the report was asked for, so a caller who takes only the lattice
  // still hears of them.
  for (const std::string& warning : filled.Report.Warnings) {
    PythonErrors::Warn(warning);
  }
  py::object lattice = NewLattice(std::move(filled.Lattice));
  // The report is converted to Python only when asked for. The lattice has been moved out of
  // filled by now, but the report is a separate member and still whole.
  return withReport ? py::object(py::make_tuple(lattice, filled.Report)) : lattice;
}

// The given lattice is only read; the welded one is a new object and both can be used afterwards.
// The tolerance goes to the job unchecked.
py::tuple Weld(const LatticeHandle& lattice, double tolerance, const py::object& progress) {
  // Declared before the run and released on leaving the function, also when the job throws or is
  // interrupted.
  const LatticeAccess access(lattice, LatticeAccess::Mode::Read);
  PythonProgress interrupter(progress);
  LatticeJobs::WeldedLattice welded = interrupter.Run([&] {
    return LatticeJobs::WeldLattice(lattice.Model(), tolerance, "the lattice", interrupter);
  });
  return py::make_tuple(NewLattice(std::move(welded.Lattice)), welded.Report);
}

py::tuple Clean(const LatticeHandle& lattice, bool removeZeroLength, double zeroLength,
                const std::string& dangling, std::uint32_t minPartNodes,
                const py::object& progress) {
  LatticeJobs::CleanOptions options;
  options.RemoveZeroLength = removeZeroLength;
  options.ZeroLength = zeroLength;
  options.MinPartNodes = minPartNodes;
  // The words are matched exactly, so "Once" is refused. This comes before read access is taken,
  // which means that a wrong word never involves the lattice.
  if (dangling == "keep") {
    options.DanglingBeams = LatticeJobs::CleanOptions::Dangling::Keep;
  } else if (dangling == "once") {
    options.DanglingBeams = LatticeJobs::CleanOptions::Dangling::Once;
  } else if (dangling == "repeatedly") {
    options.DanglingBeams = LatticeJobs::CleanOptions::Dangling::Repeatedly;
  } else {
    throw py::value_error("dangling must be 'keep', 'once' or 'repeatedly', not '" + dangling +
                          "'");
  }
  const LatticeAccess access(lattice, LatticeAccess::Mode::Read);
  PythonProgress interrupter(progress);
  LatticeJobs::CleanedLattice cleaned = interrupter.Run([&] {
    // The text "the lattice" is passed where the job wants a name for its input, as this one has
    // no file name; Weld does the same.
    return LatticeJobs::CleanLattice(lattice.Model(), options, "the lattice", interrupter);
  });
  return py::make_tuple(NewLattice(std::move(cleaned.Lattice)), cleaned.Report);
}

// Runs the job and copies its figures into a dict. The keys are what Python callers index by, so
// renaming one breaks them even though nothing here would fail to compile.
py::dict Measures(const LatticeHandle& lattice, std::optional<double> solidVolume) {
  const LatticeAccess access(lattice, LatticeAccess::Mode::Read);
  // The braces matter: with parentheses the line would declare a function called interrupter
  // instead of an object. None is passed because measures takes no progress callable.
  PythonProgress interrupter{py::none()};
  const LatticeMeasures m = interrupter.Run(
      [&] { return LatticeJobs::MeasureLattice(lattice.Model(), solidVolume, interrupter); });
  py::dict figures;
  figures["nodes"] = m.Nodes;
  figures["beams"] = m.Beams;
  figures["length_count"] = m.LengthCount;
  figures["min_length"] = m.MinLength;
  figures["max_length"] = m.MaxLength;
  figures["mean_length"] = m.MeanLength;
  // The index is the number of beam ends that meet and the value the number of nodes: valences[3]
  // == 8 means eight nodes with three ends each. The data is copied, so the array does not depend
  // on m.
  py::array_t<std::uint64_t> valences(static_cast<py::ssize_t>(m.Valences.size()));
  std::copy(m.Valences.begin(), m.Valences.end(), valences.mutable_data());
  figures["valences"] = valences;
  figures["strut_volume"] = m.StrutVolume;
  figures["box_min"] = py::make_tuple(m.BoxMin[0], m.BoxMin[1], m.BoxMin[2]);
  figures["box_max"] = py::make_tuple(m.BoxMax[0], m.BoxMax[1], m.BoxMax[2]);
  figures["box_volume"] = m.BoxVolume;
  figures["reference_volume"] = m.ReferenceVolume;
  figures["against_solid"] = m.AgainstSolid;
  // Not the solid_volume argument: this is the volume of the beams' union, while the argument is
  // the part's volume and feeds reference_volume. With beams of volume 2 in a part of volume 8,
  // solid_volume is 2, reference_volume 8 and relative_density 0.25.
  figures["solid_volume"] = m.SolidVolume;
  figures["relative_density"] = m.RelativeDensity;
  return figures;
}

} // namespace

void DesignBindings::Bind(py::module_& module) {
  // Both error types become ValueError, so a caller needs one except clause for bad settings,
  // whichever library finds them.
  PythonErrors::TranslateToValueError<DesignError>();
  PythonErrors::TranslateToValueError<LatticeJobs::JobError>();
  // The functions below return report objects, and pybind11 can convert one only if its type is
  // registered by the time of the call.
  ReportTables::Bind(module);

  // With report left false the result is the lattice alone, not a tuple of one. The cells default
  // of 10 goes through Triple, so a bare call makes 10 x 10 x 10 cells.
  module.def("generate", &Generate, py::arg("cell") = "bcc", py::arg("cells") = 10,
             py::arg("size") = 1.0, py::arg("radius") = py::none(),
             py::arg("inner_radius") = py::none(), py::arg("origin") = 0.0,
             py::arg("min_radius") = py::none(), py::arg("grade") = "",
             py::arg("grade_range") = py::none(), py::arg("stamp") = false,
             py::arg("progress") = py::none(), py::arg("report") = false, R"doc(
A block of unit cells as one joined Lattice: nodes on shared corners, edges and faces exist
once, ids from 0 with x fastest; with stamp, a PatternLattice of the cell stamped per cell
instead (lattice generate --stamp). The lattice tool's generate job, with its defaults.

cell: a built-in cell name (cubic, bcc, fcc, octet, diamond, kelvin) or the path of a JSON cell
file; cells: cells along x, y, z (one number or three); size: the cell's edges (one or three);
radius: the radius at the cell's corner nodes (default: 5% of the shortest cell edge),
inner_radius at its other nodes (default: radius); origin: the block's lowest corner;
min_radius: no radius below it afterwards; grade: the radius at each node as an expression of
x, y and z (with neither radius nor inner_radius), clamped to grade_range (min, max; default 1%
and 50% of the shortest cell edge); progress: None or a callable taking (stage, percent), which
may raise to stop the job (Ctrl-C stops it too, as KeyboardInterrupt); report: return
(lattice, GenerateReport). The memory the block takes is planned first: MemoryError, with the
figures, before anything is built when it does not fit. Raises ValueError for a setting out of
range, OSError for a cell file that cannot be read.
)doc");
  // The solid has a None default so that a call with only solid_path still gets through to Fill.
  // After kw_only, solid_path can be given by name only, so it cannot take a positional argument
  // by mistake.
  module.def("fill", &Fill, py::arg("solid") = py::none(), py::arg("cell") = "bcc",
             py::arg("size") = 1.0, py::arg("radius") = py::none(),
             py::arg("inner_radius") = py::none(), py::arg("origin") = 0.0,
             py::arg("rotation") = 0.0, py::arg("min_radius") = py::none(),
             py::arg("min_length") = 0.0, py::arg("largest_part_only") = false,
             py::arg("grade") = "", py::arg("grade_range") = py::none(),
             py::arg("progress") = py::none(), py::arg("report") = false, py::arg("min_stub") = 0.0,
             py::kw_only(), py::arg("solid_path") = py::none(), R"doc(
The solid of a closed mesh filled with a joined lattice trimmed to it: beams crossing the
surface are cut there, with a node on the surface. The lattice tool's fill job, with its
defaults.

solid: a Solid, or the path of an .stl or .3mf file (read for this fill); cell: a UnitCell, a
built-in cell name or the path of a JSON cell file. A Solid or a UnitCell is filled as it is,
not read again, and gives the lattice its file or its name would. size, radius, inner_radius,
min_radius, progress and report as for generate; origin: where a cell corner lies; rotation:
the lattice's turn about x, then y, then z, in degrees, around origin; min_length: pieces of
beams shorter than this are left out; largest_part_only: keep only the connected part with the
most nodes; grade: the radius of every beam end as an expression of x, y, z and d (the depth
below the solid's surface), clamped to grade_range; report: return (lattice, FillReport), whose
relative_density is taken against the part's volume; min_stub: stubs cut at the surface
shorter than this are left out (e.g. the voxel the mesh is made at; 0 keeps them);
solid_path: the earlier name of solid, still read (use solid). Raises
OSError when a file cannot be read, TypeError when solid or cell is of another kind, ValueError
when the solid is not a closed mesh or a setting is out of range, and MemoryError, with the
figures, before the lattice is built when it would not fit.
)doc");
  // Tolerance has no default, so the caller always has to choose the distance at which nodes
  // merge.
  module.def("weld", &Weld, py::arg("lattice"), py::arg("tolerance"),
             py::arg("progress") = py::none(), R"doc(
A new Lattice in which nodes closer together than tolerance are one node, and a WeldReport of
what changed (merged_nodes, collapsed_beams, duplicate_beams; also readable as a mapping). Nodes
and beams are numbered again from 0. Raises ValueError for a negative or non-finite tolerance.
)doc");
  // The defaults are mild: a zero_length of 0 removes only beams without length, "keep" leaves
  // dangling beams alone, and a min_part_nodes of 0 removes no part, since none has fewer than 0
  // nodes.
  module.def("clean", &Clean, py::arg("lattice"), py::arg("remove_zero_length") = true,
             py::arg("zero_length") = 0.0, py::arg("dangling") = "keep",
             py::arg("min_part_nodes") = 0, py::arg("progress") = py::none(), R"doc(
A new Lattice without beams no longer than zero_length (when remove_zero_length), without
dangling beams (dangling: "keep", "once" or "repeatedly") and without connected parts of fewer
than min_part_nodes nodes, and a CleanReport of what was removed (also readable as a mapping).
Nodes and beams are numbered again from 0.
)doc");
  // Leaving solid_volume out sets the reference to the node box, so densities from calls with and
  // without it should not be compared.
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
