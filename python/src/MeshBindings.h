// The mesh of a lattice from Python: mesh and stl_bytes.
#ifndef LATTICEMODEL_PYTHON_MESHBINDINGS_H
#define LATTICEMODEL_PYTHON_MESHBINDINGS_H

#include <pybind11/pybind11.h>

class MeshBindings {
public:
  // Adds the mesh functions to the module, and turns the mesh library's MeshError into
  // ValueError.
  static void Bind(pybind11::module_& module);
};

#endif
