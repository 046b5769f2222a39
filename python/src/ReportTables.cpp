/*
 * Turns the rows of the jobs' report tables into Python objects and registers the five report
 * classes. Bind hands each report type's TableOf to BindReport, whose attribute and mapping
 * readers build the table anew on a read and pass the row's value through ValueOf. A list is
 * converted afresh at each read, so changing a returned list leaves the report as it was.
 */
#include "ReportTables.h"

#include "JobReportTables.h"

namespace py = pybind11;

namespace ReportTables {

py::object ValueOf(const LatticeJobs::ReportValue& value) {
  // std::visit picks the overload by the alternative the value holds, so a new alternative with no
  // matching overload here fails to compile.
  struct Visitor {
    py::object operator()(std::monostate) const { return py::none(); }
    py::object operator()(double number) const { return py::float_(number); }
    py::object operator()(std::uint64_t count) const { return py::int_(count); }
    py::object operator()(bool yes) const { return py::bool_(yes); }
    py::object operator()(const std::string& text) const { return py::str(text); }
    py::object operator()(const std::vector<double>& numbers) const { return py::cast(numbers); }
    py::object operator()(const std::vector<std::uint64_t>& counts) const {
      return py::cast(counts);
    }
    py::object operator()(const std::vector<std::string>& texts) const { return py::cast(texts); }
  };
  return std::visit(Visitor{}, value);
}

void Bind(py::module_& module) {
  // The explicit report type fixes which TableOf overload the address names.
  BindReport<LatticeJobs::WeldReport>(module, "WeldReport", "What weld changed: the job's report.",
                                      &LatticeJobs::TableOf);
  BindReport<LatticeJobs::CleanReport>(
      module, "CleanReport", "What clean removed: the job's report.", &LatticeJobs::TableOf);
  BindReport<LatticeJobs::GenerateReport>(
      module, "GenerateReport", "What generate built: the job's report.", &LatticeJobs::TableOf);
  BindReport<LatticeJobs::FillReport>(module, "FillReport",
                                      "What fill built and measured: the job's report.",
                                      &LatticeJobs::TableOf);
  BindReport<LatticeJobs::VoronoiReport>(module, "VoronoiReport",
                                         "What voronoi built and measured: the job's report.",
                                         &LatticeJobs::TableOf);
}

} // namespace ReportTables
