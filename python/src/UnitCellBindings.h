// latticemodel.UnitCell: the strut pattern of one cell, built in or read from JSON.
#ifndef LATTICEMODEL_PYTHON_UNITCELLBINDINGS_H
#define LATTICEMODEL_PYTHON_UNITCELLBINDINGS_H

#include <pybind11/pybind11.h>

namespace LatticeDesign {
class UnitCell;
}

class UnitCellBindings {
public:
  // Adds the UnitCell class to the module.
  static void Bind(pybind11::module_& module);

  // The design library's cell held by a latticemodel.UnitCell, for the functions that take
  // one (such as a fill). It lives as long as the Python object does. Throws TypeError for an
  // object that is not a UnitCell.
  static const LatticeDesign::UnitCell& CellOf(pybind11::handle cell);
};

#endif
