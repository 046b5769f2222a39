// The design operations from Python: generate, fill, weld, clean and measures.
#ifndef LATTICEMODEL_PYTHON_DESIGNBINDINGS_H
#define LATTICEMODEL_PYTHON_DESIGNBINDINGS_H

#include <pybind11/pybind11.h>

class DesignBindings {
public:
  // Adds the design functions to the module, and turns the design library's DesignError into
  // ValueError.
  static void Bind(pybind11::module_& module);
};

#endif
