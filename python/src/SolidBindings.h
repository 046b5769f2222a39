// latticemodel.Solid: the solid a closed triangle mesh bounds, read once and queried often.
#ifndef LATTICEMODEL_PYTHON_SOLIDBINDINGS_H
#define LATTICEMODEL_PYTHON_SOLIDBINDINGS_H

#include <pybind11/pybind11.h>

#include <string>

namespace LatticeDesign {
class MeshSolid;
}

class SolidBindings {
public:
  // Adds the Solid class to the module.
  static void Bind(pybind11::module_& module);

  // The design library's solid held by a latticemodel.Solid, for the functions that take one
  // (such as a fill). It lives as long as the Python object does. Throws TypeError for an
  // object that is not a Solid.
  static const LatticeDesign::MeshSolid& SolidOf(pybind11::handle solid);
  // The volume the Solid's surface encloses (its `volume`). Throws TypeError as SolidOf does.
  static double VolumeOf(pybind11::handle solid);
  // Where the Solid's mesh came from (its `source`): the file's path, or "the arrays". Throws
  // TypeError as SolidOf does.
  static std::string SourceOf(pybind11::handle solid);
};

#endif
