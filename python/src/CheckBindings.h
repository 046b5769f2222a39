// The printability check from Python: check, and the CheckResult it returns.
#ifndef LATTICEMODEL_PYTHON_CHECKBINDINGS_H
#define LATTICEMODEL_PYTHON_CHECKBINDINGS_H

#include <pybind11/pybind11.h>

class CheckBindings {
public:
  // Adds check and CheckResult to the module, and turns the check library's CheckError into
  // ValueError.
  static void Bind(pybind11::module_& module);
};

#endif
