// Writing lattices in other formats from Python: export (a 3MF beam lattice, a VTK grid or an
// SVG picture), the lattice tool's export job.
#ifndef LATTICEMODEL_PYTHON_EXPORTBINDINGS_H
#define LATTICEMODEL_PYTHON_EXPORTBINDINGS_H

#include <pybind11/pybind11.h>

class ExportBindings {
public:
  // Adds export and ExportReport to the module.
  static void Bind(pybind11::module_& module);
};

#endif
