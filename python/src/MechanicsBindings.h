// The frame solver from Python: stiffness and its result type.
#ifndef LATTICEMODEL_PYTHON_MECHANICSBINDINGS_H
#define LATTICEMODEL_PYTHON_MECHANICSBINDINGS_H

#include <pybind11/pybind11.h>

class MechanicsBindings {
public:
  // Adds stiffness and StiffnessResult to the module, and turns the mechanics library's
  // MechanicsError into ValueError.
  static void Bind(pybind11::module_& module);
};

#endif
