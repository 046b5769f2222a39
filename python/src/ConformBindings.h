// Lattices that follow a part, from Python: conform (cells mapped into a hexahedral mesh) and
// voronoi (struts along the Voronoi cells of random seeds).
#ifndef LATTICEMODEL_PYTHON_CONFORMBINDINGS_H
#define LATTICEMODEL_PYTHON_CONFORMBINDINGS_H

#include <pybind11/pybind11.h>

class ConformBindings {
public:
  // Adds conform and voronoi to the module.
  static void Bind(pybind11::module_& module);
};

#endif
