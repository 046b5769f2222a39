// Guards a call on a lattice against calls from other threads that could race with it.
#ifndef LATTICEMODEL_PYTHON_LATTICEACCESS_H
#define LATTICEMODEL_PYTHON_LATTICEACCESS_H

class LatticeHandle;

// Marks a call on a lattice as running for as long as the object lives. Long calls release the
// interpreter lock, so another thread can call into the same lattice meanwhile; rather than let
// the two race, the later call is refused with RuntimeError: any call while one that changes
// the lattice runs, and a change while any other call runs. Reads may overlap. Made and destroyed
// with the interpreter lock held, which is what keeps the counts consistent.
class LatticeAccess {
public:
  enum class Mode { Read, Write };

  // Marks the call, or throws (RuntimeError in Python) if it would race with a running one.
  LatticeAccess(const LatticeHandle& lattice, Mode mode);
  // Unmarks it.
  ~LatticeAccess();
  LatticeAccess(const LatticeAccess&) = delete;
  LatticeAccess& operator=(const LatticeAccess&) = delete;

private:
  const LatticeHandle& Lattice;
  Mode Kind;
};

#endif
