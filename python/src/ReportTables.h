// The jobs' reports as Python classes (WeldReport, CleanReport, GenerateReport, FillReport), each
// from one table of its fields: read as attributes, and also as a read-only mapping of the same
// keys (report["merged_nodes"], dict(report.items())), the spelling the module returned before.
#ifndef LATTICEMODEL_PYTHON_REPORTTABLES_H
#define LATTICEMODEL_PYTHON_REPORTTABLES_H

#include <pybind11/pybind11.h>

namespace ReportTables {

// Adds the report classes to module.
void Bind(pybind11::module_& module);

} // namespace ReportTables

#endif
