/*
 * Offers the LatticeJobs export and view jobs to Python as module functions. Each wrapper copies
 * its Python arguments into the job's options, marks the lattice as being read, runs the job
 * through a PythonProgress, reissues the report's warnings in Python and returns the report. Bind
 * registers the error translation first, then the read-only report classes and the functions that
 * return them, with several Python defaults taken from default-constructed options.
 */
#include "ExportBindings.h"

#include "LatticeAccess.h"
#include "LatticeHandle.h"
#include "PythonErrors.h"
#include "PythonProgress.h"

#include "ExportJob.h"
#include "JobError.h"
#include "ViewJob.h"

#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace py = pybind11;

namespace {

LatticeJobs::ExportReport Export(const LatticeHandle& lattice, const std::filesystem::path& path,
                                 const std::optional<std::string>& format, int svgWidth,
                                 double azimuth, double elevation,
                                 const std::optional<std::filesystem::path>& check,
                                 const std::optional<std::vector<double>>& buildDirection,
                                 const std::string& name, const py::object& progress) {
  LatticeJobs::ExportOptions options;
  options.Output = path.string();
  // None and an empty string reach the job alike, as an empty Format.
  options.Format = format.value_or("");
  options.PictureWidth = svgWidth;
  options.Azimuth = azimuth;
  options.Elevation = elevation;
  options.Name = name;
  // With None, CheckProfile keeps the value that ExportOptions gives it by default.
  if (check) {
    options.CheckProfile = check->string();
  }
  options.BuildDirection = buildDirection.value_or(std::vector<double>());
  // Held until the function returns, so a change from another thread is refused while the job
  // reads the model. It is declared before interrupter and therefore outlives it.
  const LatticeAccess access(lattice, LatticeAccess::Mode::Read);
  PythonProgress interrupter(progress);
  // The same interrupter runs the lambda and is handed to the job inside it. The lambda captures
  // options and lattice by reference, so it must not be kept beyond this call.
  LatticeJobs::ExportReport report = interrupter.Run(
      [&] { return LatticeJobs::ExportLattice(lattice.Model(), options, interrupter); });
  // Reached only when the job returned a report: a job that throws skips this loop, and none of
  // its warnings are issued here.
  for (const std::string& warning : report.Warnings) {
    PythonErrors::Warn(warning);
  }
  return report;
}

// Follows the same course as Export with the view job's options; a solid left at None keeps the
// default of ViewOptions.
LatticeJobs::ViewReport View(const LatticeHandle& lattice, const std::filesystem::path& path,
                             const std::optional<std::filesystem::path>& check,
                             const std::optional<std::vector<double>>& buildDirection,
                             const std::optional<std::filesystem::path>& solid,
                             const std::string& title, const py::object& progress) {
  LatticeJobs::ViewOptions options;
  options.Output = path.string();
  if (check) {
    options.CheckProfile = check->string();
  }
  options.BuildDirection = buildDirection.value_or(std::vector<double>());
  if (solid) {
    options.Solid = solid->string();
  }
  options.Title = title;
  const LatticeAccess access(lattice, LatticeAccess::Mode::Read);
  PythonProgress interrupter(progress);
  LatticeJobs::ViewReport report = interrupter.Run(
      [&] { return LatticeJobs::ViewLattice(lattice.Model(), options, interrupter); });
  for (const std::string& warning : report.Warnings) {
    PythonErrors::Warn(warning);
  }
  return report;
}

} // namespace

void ExportBindings::Bind(py::module_& module) {
  // Covers both functions below: a JobError leaving either job surfaces in Python as ValueError.
  PythonErrors::TranslateToValueError<LatticeJobs::JobError>();
  using LatticeJobs::ExportReport;
  // No constructor is bound, so Python code cannot make a report itself. The class is registered
  // before export is defined, since pybind11 writes a function's signature text at that moment and
  // can name only types it already knows.
  py::class_<ExportReport>(module, "ExportReport", "What export wrote: the job's report.")
      .def_readonly("output", &ExportReport::Output, "The file written.")
      .def_property_readonly(
          "format",
          [](const ExportReport& report) { return LatticeJobs::ExportFormatName(report.Format); },
          "'3mf', 'vtk' or 'svg'.")
      .def_readonly("nodes", &ExportReport::Nodes, "Nodes written.")
      .def_readonly("beams", &ExportReport::Beams, "Beams written (3MF: without left_out_beams).")
      .def_readonly("left_out_beams", &ExportReport::LeftOutBeams,
                    "3MF: beams with both ends at one node, which 3MF cannot hold, left out.")
      .def_readonly("checked", &ExportReport::Checked,
                    "Whether the picture shows a printer profile's findings.")
      .def_readonly("profile", &ExportReport::ProfileName, "The checked profile's name.")
      .def_readonly("passed", &ExportReport::Passed, "With a check: whether no rule is broken.")
      .def_readonly("flagged_beams", &ExportReport::FlaggedBeams,
                    "With a check: beams drawn in a rule's colour.")
      .def("__repr__", [](const ExportReport& report) {
        // Taking the repr of the path adds quotes and escapes, so a backslash or quote in it still
        // prints as a valid Python literal. A lattice of 8 nodes and 12 beams written to out.vtk
        // prints as ExportReport(output='out.vtk', format='vtk', nodes=8, beams=12).
        return "ExportReport(output=" + std::string(py::str(py::repr(py::str(report.Output)))) +
               ", format='" + LatticeJobs::ExportFormatName(report.Format) +
               "', nodes=" + std::to_string(report.Nodes) +
               ", beams=" + std::to_string(report.Beams) + ")";
      });

  using LatticeJobs::ViewReport;
  py::class_<ViewReport>(module, "ViewReport", "What view wrote: the job's report.")
      .def_readonly("output", &ViewReport::Output, "The page written.")
      .def_readonly("nodes", &ViewReport::Nodes, "Nodes drawn.")
      .def_readonly("beams", &ViewReport::Beams, "Beams drawn.")
      .def_readonly("solid_triangles", &ViewReport::SolidTriangles,
                    "Triangles of the solid drawn beside the lattice.")
      .def_readonly("checked", &ViewReport::Checked,
                    "Whether the page shows a printer profile's findings.")
      .def_readonly("profile", &ViewReport::ProfileName, "The checked profile's name.")
      .def_readonly("passed", &ViewReport::Passed, "With a check: whether no rule is broken.");
  // Needed only while Bind runs: pybind11 turns a default argument into a Python object when the
  // function is defined.
  const LatticeJobs::ViewOptions viewDefaults;
  // None for check, build_direction or solid arrives in View as an empty optional, through the
  // casters of pybind11/stl.h.
  module.def("view", &View, py::arg("lattice"), py::arg("path"), py::arg("check") = py::none(),
             py::arg("build_direction") = py::none(), py::arg("solid") = py::none(),
             py::arg("title") = viewDefaults.Title, py::arg("progress") = py::none(), R"doc(
Writes lattice to path (.html) as one self-contained page to turn and zoom in a browser, as the
lattice tool's view does: check, a printer profile (JSON file), colours the beams and nodes that
break its rules (build_direction (x, y, z) replacing the profile's), solid (.stl or .3mf) is
drawn beside the lattice, title (default: 'lattice', and the profile checked against) heads the
page. Returns a ViewReport. Raises ValueError for bad options, MemoryError when the page would not
fit the memory budget. progress as for generate.
)doc");

  const LatticeJobs::ExportOptions defaults;
  // The py::arg list is matched to Export's parameters by position, so both must keep the same
  // order. Swapping azimuth and elevation here alone would still compile, since both are doubles,
  // and would exchange their meanings.
  module.def("export", &Export, py::arg("lattice"), py::arg("path"), py::arg("format") = py::none(),
             py::arg("svg_width") = defaults.PictureWidth, py::arg("azimuth") = defaults.Azimuth,
             py::arg("elevation") = defaults.Elevation, py::arg("check") = py::none(),
             py::arg("build_direction") = py::none(), py::arg("name") = defaults.Name,
             py::arg("progress") = py::none(), R"doc(
Writes lattice to path as the lattice tool's export does: a 3MF beam lattice (.3mf), a legacy
VTK unstructured grid (.vtk) or an SVG picture (.svg), format ('3mf', 'vtk' or 'svg') naming it
where the extension does not. The picture is svg_width pixels wide (120 to 100000), seen from
azimuth degrees around z (from +x towards +y) and elevation degrees above the xy plane, with
name (default: 'lattice') in its caption; check, a printer profile (JSON file), colours the beams
and nodes that break its rules, build_direction (x, y, z) replacing the profile's. The file is
written beside path and renamed into place: a failure or a stop leaves no file. Returns an
ExportReport; beams 3MF cannot hold raise a LatticeWarning. Raises ValueError for bad options or
a lattice the format cannot hold, MemoryError when the picture would not fit the memory budget.
progress as for generate.
)doc");
}
