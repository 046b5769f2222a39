// The jobs' reports as Python classes, each from the jobs library's one table of its fields
// (LatticeJobs::TableOf): read as attributes, and also as a read-only mapping of the same keys
// (report["merged_nodes"], dict(report.items())), the spelling the module returned before. A key
// kept under an older spelling (an alias row) reads the same value; its docstring names the key
// to use.
#ifndef LATTICEMODEL_PYTHON_REPORTTABLES_H
#define LATTICEMODEL_PYTHON_REPORTTABLES_H

#include "ReportTable.h"

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ReportTables {

// Adds the design jobs' report classes (WeldReport, CleanReport, GenerateReport, FillReport,
// VoronoiReport) to module.
void Bind(pybind11::module_& module);

// A row's value as a Python object: None, float, int, bool, str or a list of them.
pybind11::object ValueOf(const LatticeJobs::ReportValue& value);

// The report class name for Report, its rows those table gives (their keys those of a
// default-made report).
template <class Report>
void BindReport(pybind11::module_& module, const char* name, const char* doc,
                LatticeJobs::ReportTable (*table)(const Report&)) {
  namespace py = pybind11;
  const LatticeJobs::ReportTable keys = table(Report{});
  const auto dict = [table](const Report& self) {
    py::dict values;
    for (const LatticeJobs::ReportRow& row : table(self)) {
      values[py::str(row.Key)] = ValueOf(row.Value);
    }
    return values;
  };
  py::class_<Report> report(module, name, doc);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string help = keys[i].AliasOf.empty()
                                 ? std::string()
                                 : "The same as " + keys[i].AliasOf + ", the key to use.";
    report.def_property_readonly(
        keys[i].Key.c_str(),
        [table, i](const Report& self) { return ValueOf(table(self)[i].Value); }, help.c_str());
  }
  report.def("as_dict", dict, "The fields as a dict.");
  report.def("keys", [dict](const Report& self) { return py::list(dict(self).attr("keys")()); });
  report.def("items", [dict](const Report& self) { return dict(self).attr("items")(); });
  report.def("__getitem__", [dict](const Report& self, const std::string& key) {
    const py::dict values = dict(self);
    if (!values.contains(key)) {
      throw py::key_error(key);
    }
    return py::object(values[py::str(key)]);
  });
  report.def("__contains__", [dict](const Report& self, const std::string& key) {
    return dict(self).contains(key);
  });
  report.def("__len__", [size = keys.size()](const Report&) { return size; });
  report.def("__iter__", [dict](const Report& self) { return py::iter(dict(self)); });
  report.def("__eq__", [dict](const Report& self, const py::object& other) {
    const py::dict mine = dict(self);
    if (py::isinstance<Report>(other)) {
      return mine.equal(dict(other.cast<const Report&>()));
    }
    return py::isinstance<py::dict>(other) && mine.equal(other);
  });
  report.def("__repr__", [dict, name](const Report& self) {
    std::string text = std::string(name) + "(";
    bool first = true;
    for (const auto& item : dict(self)) {
      text += (first ? "" : ", ") + std::string(py::str(item.first)) + "=" +
              std::string(py::str(py::repr(item.second)));
      first = false;
    }
    return text + ")";
  });
}

} // namespace ReportTables

#endif
