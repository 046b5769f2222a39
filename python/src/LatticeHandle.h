// What a Python lattice object holds: a model, shared with the Python objects that name the same
// lattice or its pattern.
#ifndef LATTICEMODEL_PYTHON_LATTICEHANDLE_H
#define LATTICEMODEL_PYTHON_LATTICEHANDLE_H

#include <memory>
#include <string>

class LatticeNBModel;
class LatticePatternNBModel;

class LatticeHandle {
public:
  // The calls running on a model, counted while the interpreter lock is released around them, so
  // that calls from other threads that would race with them can be refused (LatticeAccess).
  struct Use {
    int Readers = 0;
    bool Writing = false;
  };

  // Takes the model (either kind) over; the handle and its copies own it together.
  explicit LatticeHandle(std::unique_ptr<LatticeNBModel> model);

  // A handle to the pattern of this handle's pattern lattice, which keeps that lattice alive and
  // shares its use counts (stamping reads the pattern). Requires IsPatternLattice().
  LatticeHandle Pattern() const;

  // The model this handle names.
  LatticeNBModel& Model() const { return *Target; }
  // The model as a pattern lattice; requires IsPatternLattice().
  LatticePatternNBModel& PatternModel() const;
  // Whether the model named is a LatticePatternNBModel.
  bool IsPatternLattice() const;
  // "plain" or "pattern".
  std::string Kind() const;
  // The use counts of the owning model, shared by the handles of its pattern.
  Use& Uses() const { return Shared->Uses; }

private:
  struct Owner {
    std::unique_ptr<LatticeNBModel> Model;
    Use Uses;
  };
  LatticeHandle(std::shared_ptr<Owner> shared, LatticeNBModel* target);

  std::shared_ptr<Owner> Shared;
  LatticeNBModel* Target;
};

#endif
