#include "ReportTables.h"

#include "CleanJob.h"
#include "FillJob.h"
#include "GenerateJob.h"
#include "VoronoiJob.h"
#include "WeldJob.h"

#include <pybind11/stl.h>

#include <string>
#include <utility>
#include <vector>

namespace py = pybind11;

namespace {

template <class Report>
using Field = std::pair<const char*, py::object (*)(const Report&)>;

template <class Report>
py::dict AsDict(const Report& report, const std::vector<Field<Report>>& fields) {
  py::dict values;
  for (const auto& [key, value] : fields) {
    values[key] = value(report);
  }
  return values;
}

// One report class: an attribute per field, the mapping methods over the same table, equality
// with another report or a dict of the same items, and a repr naming every field.
template <class Report>
void BindReport(py::module_& module, const char* name, const char* doc,
                const std::vector<Field<Report>>& table) {
  // The table lives as long as the program (one per report type): the methods refer to it.
  static std::vector<Field<Report>> kept;
  kept = table;
  const std::vector<Field<Report>>* fields = &kept;
  py::class_<Report> report(module, name, doc);
  for (const auto& field : *fields) {
    report.def_property_readonly(field.first, field.second);
  }
  report.def(
      "as_dict", [fields](const Report& self) { return AsDict(self, *fields); },
      "The fields as a dict.");
  report.def("keys", [fields](const Report&) {
    py::list keys;
    for (const auto& field : *fields) {
      keys.append(field.first);
    }
    return keys;
  });
  report.def("items",
             [fields](const Report& self) { return AsDict(self, *fields).attr("items")(); });
  report.def("__getitem__", [fields](const Report& self, const std::string& key) {
    for (const auto& field : *fields) {
      if (key == field.first) {
        return field.second(self);
      }
    }
    throw py::key_error(key);
  });
  report.def("__len__", [fields](const Report&) { return fields->size(); });
  report.def("__iter__", [fields](const Report& self) { return py::iter(AsDict(self, *fields)); });
  report.def("__eq__", [fields](const Report& self, const py::object& other) {
    const py::dict mine = AsDict(self, *fields);
    if (py::isinstance<Report>(other)) {
      return mine.equal(AsDict(other.cast<const Report&>(), *fields));
    }
    return py::isinstance<py::dict>(other) && mine.equal(other);
  });
  report.def("__repr__", [fields, name](const Report& self) {
    std::string text = std::string(name) + "(";
    bool first = true;
    for (const auto& field : *fields) {
      text += (first ? "" : ", ") + std::string(field.first) + "=" +
              std::string(py::str(py::repr(field.second(self))));
      first = false;
    }
    return text + ")";
  });
}

template <class Value>
py::object Cast(const Value& value) {
  return py::cast(value);
}

} // namespace

void ReportTables::Bind(py::module_& module) {
  using LatticeJobs::CleanReport;
  using LatticeJobs::FillReport;
  using LatticeJobs::GenerateReport;
  using LatticeJobs::VoronoiReport;
  using LatticeJobs::WeldReport;
  BindReport<WeldReport>(
      module, "WeldReport", "What weld changed: the job's report.",
      {{"merged_nodes", [](const WeldReport& r) { return Cast(r.MergedNodes); }},
       {"collapsed_beams", [](const WeldReport& r) { return Cast(r.CollapsedBeams); }},
       {"duplicate_beams", [](const WeldReport& r) { return Cast(r.DuplicateBeams); }}});
  BindReport<CleanReport>(
      module, "CleanReport", "What clean removed: the job's report.",
      {{"zero_length_beams", [](const CleanReport& r) { return Cast(r.ZeroLengthBeams); }},
       {"dangling_beams", [](const CleanReport& r) { return Cast(r.DanglingBeams); }},
       {"stranded_nodes", [](const CleanReport& r) { return Cast(r.StrandedNodes); }},
       {"small_parts", [](const CleanReport& r) { return Cast(r.SmallParts); }},
       {"small_part_nodes", [](const CleanReport& r) { return Cast(r.SmallPartNodes); }},
       {"small_part_beams", [](const CleanReport& r) { return Cast(r.SmallPartBeams); }}});
  BindReport<GenerateReport>(module, "GenerateReport", "What generate built: the job's report.",
                             {{"cells", [](const GenerateReport& r) { return Cast(r.Cells); }},
                              {"cell", [](const GenerateReport& r) { return Cast(r.CellName); }},
                              {"stamped", [](const GenerateReport& r) { return Cast(r.Stamped); }},
                              {"nodes", [](const GenerateReport& r) { return Cast(r.Nodes); }},
                              {"beams", [](const GenerateReport& r) { return Cast(r.Beams); }}});
  BindReport<FillReport>(
      module, "FillReport", "What fill built and measured: the job's report.",
      {{"cell", [](const FillReport& r) { return Cast(r.CellName); }},
       {"triangles", [](const FillReport& r) { return Cast(r.Plan.Triangles); }},
       {"box_cells", [](const FillReport& r) { return Cast(r.Plan.BoxCells); }},
       {"nodes", [](const FillReport& r) { return Cast(r.Nodes); }},
       {"beams", [](const FillReport& r) { return Cast(r.Beams); }},
       {"parts", [](const FillReport& r) { return Cast(r.Parts); }},
       {"dropped_parts", [](const FillReport& r) { return Cast(r.DroppedParts); }},
       {"dropped_nodes", [](const FillReport& r) { return Cast(r.DroppedNodes); }},
       {"dropped_beams", [](const FillReport& r) { return Cast(r.DroppedBeams); }},
       {"part_volume", [](const FillReport& r) { return Cast(r.Plan.PartVolume); }},
       {"solid_volume", [](const FillReport& r) { return Cast(r.SolidVolume); }},
       {"relative_density", [](const FillReport& r) { return Cast(r.RelativeDensity); }}});
  BindReport<VoronoiReport>(
      module, "VoronoiReport", "What voronoi built and measured: the job's report.",
      {{"seeds", [](const VoronoiReport& r) { return Cast(r.Seeds); }},
       {"radius", [](const VoronoiReport& r) { return Cast(r.Radius); }},
       {"reference_volume", [](const VoronoiReport& r) { return Cast(r.ReferenceVolume); }},
       {"strut_volume", [](const VoronoiReport& r) { return Cast(r.StrutVolume); }},
       {"solid_volume", [](const VoronoiReport& r) { return Cast(r.SolidVolume); }},
       {"relative_density", [](const VoronoiReport& r) { return Cast(r.RelativeDensity); }},
       {"dangling_beams", [](const VoronoiReport& r) { return Cast(r.DanglingBeams); }},
       {"loose_part_nodes", [](const VoronoiReport& r) { return Cast(r.LoosePartNodes); }}});
}
