/*
 * Checks for a racing call first, then marks the handle's shared Use record; the destructor takes
 * the same mark back.
 */
#include "LatticeAccess.h"

#include "LatticeHandle.h"

#include <stdexcept>

LatticeAccess::LatticeAccess(const LatticeHandle& lattice, Mode mode)
    : Lattice(lattice), Kind(mode) {
  LatticeHandle::Use& uses = Lattice.Uses();
  if (uses.Writing || (mode == Mode::Write && uses.Readers > 0)) {
    // Thrown before either mark is set, because no destructor runs for an object whose constructor
    // threw.
    throw std::runtime_error(
        uses.Writing ? "the lattice is being changed by another thread"
                     : "the lattice is being read by another thread; it cannot change now");
  }
  if (mode == Mode::Write) {
    uses.Writing = true;
  } else {
    ++uses.Readers;
  }
}

LatticeAccess::~LatticeAccess() {
  LatticeHandle::Use& uses = Lattice.Uses();
  if (Kind == Mode::Write) {
    uses.Writing = false;
  } else {
    --uses.Readers;
  }
}
