// The Python classes Lattice and PatternLattice: building, arrays out and queries.
#ifndef LATTICEMODEL_PYTHON_LATTICEBINDINGS_H
#define LATTICEMODEL_PYTHON_LATTICEBINDINGS_H

#include <pybind11/pybind11.h>

class LatticeBindings {
public:
  // Adds the two classes to the module; their persistence methods come from
  // PersistenceBindings.
  static void Bind(pybind11::module_& module);
};

#endif
