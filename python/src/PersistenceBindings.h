// Lattice files and bytes from Python: save, to_bytes, load and from_bytes.
#ifndef LATTICEMODEL_PYTHON_PERSISTENCEBINDINGS_H
#define LATTICEMODEL_PYTHON_PERSISTENCEBINDINGS_H

#include <pybind11/pybind11.h>

class PersistenceBindings {
public:
  // Adds save and to_bytes to the Lattice class (bound already), and load and from_bytes to
  // the module.
  static void Bind(pybind11::module_& module);
};

#endif
