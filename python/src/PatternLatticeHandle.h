// What a Python PatternLattice object holds: a handle that names a pattern lattice.
#ifndef LATTICEMODEL_PYTHON_PATTERNLATTICEHANDLE_H
#define LATTICEMODEL_PYTHON_PATTERNLATTICEHANDLE_H

#include "LatticeHandle.h"

#include <utility>

// A LatticeHandle whose model is a LatticePatternNBModel, as a type of its own so that Python
// sees the pattern calls on PatternLattice objects only.
class PatternLatticeHandle : public LatticeHandle {
public:
  // Names the same model as lattice, which must be a pattern lattice.
  explicit PatternLatticeHandle(LatticeHandle lattice) : LatticeHandle(std::move(lattice)) {}
};

#endif
