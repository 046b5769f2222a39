// The extension module latticemodel._latticemodel, which the latticemodel package re-exports.
#include "LatticeBindings.h"
#include "PersistenceBindings.h"
#include "PythonErrors.h"

#include <pybind11/pybind11.h>

PYBIND11_MODULE(_latticemodel, module) {
  module.doc() = "The lattice model: nodes, beams, radii, components and lattice files, with "
                 "numpy arrays in and out.";
  PythonErrors::Register(module);
  LatticeBindings::Bind(module);
  PersistenceBindings::Bind(module);
}
