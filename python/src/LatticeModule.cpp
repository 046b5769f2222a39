// The extension module latticemodel._latticemodel, which the latticemodel package re-exports.
#include "LatticeBindings.h"
#include "PersistenceBindings.h"
#include "PythonErrors.h"

#if defined(LATTICEMODEL_PYTHON_DESIGN)
#include "ConformBindings.h"
#include "DesignBindings.h"
#include "ExportBindings.h"
#include "SolidBindings.h"
#include "UnitCellBindings.h"
#endif
#if defined(LATTICEMODEL_PYTHON_MESH)
#include "MeshBindings.h"
#endif
#if defined(LATTICEMODEL_PYTHON_CHECK)
#include "CheckBindings.h"
#endif
#if defined(LATTICEMODEL_PYTHON_MECHANICS)
#include "MechanicsBindings.h"
#endif

#include <pybind11/pybind11.h>

// The name given here becomes part of the PyInit__latticemodel symbol Python looks up, so it must
// match the extension's file name.
PYBIND11_MODULE(_latticemodel, module) {
  module.doc() = "The lattice model: nodes, beams, radii, components and lattice files, with "
                 "numpy arrays in and out.";
  PythonErrors::Register(module);
  LatticeBindings::Bind(module);
  // Comes after LatticeBindings, which creates the classes these persistence methods belong to.
  PersistenceBindings::Bind(module);
#if defined(LATTICEMODEL_PYTHON_DESIGN)
  // Each optional group is guarded by the same macro as its includes above, so a build without it
  // needs neither the headers nor the bindings.
  DesignBindings::Bind(module);
  ConformBindings::Bind(module);
  ExportBindings::Bind(module);
  SolidBindings::Bind(module);
  UnitCellBindings::Bind(module);
#endif
#if defined(LATTICEMODEL_PYTHON_MESH)
  MeshBindings::Bind(module);
#endif
#if defined(LATTICEMODEL_PYTHON_CHECK)
  CheckBindings::Bind(module);
#endif
#if defined(LATTICEMODEL_PYTHON_MECHANICS)
  MechanicsBindings::Bind(module);
#endif
}
