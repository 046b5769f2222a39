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

  // The model this handle names: the owning model, or its pattern.
  LatticeNBModel& Model() const { return NamesOwnersPattern ? *Shared->Pattern : *Shared->Model; }
  // The model as a pattern lattice; requires IsPatternLattice().
  LatticePatternNBModel& PatternModel() const;
  // Whether the model named is a LatticePatternNBModel.
  bool IsPatternLattice() const;
  // "plain" or "pattern".
  std::string Kind() const;
  // The use counts of the owning model, shared by the handles of its pattern.
  Use& Uses() const { return Shared->Uses; }
  // The model that owns what this handle names (a pattern lattice for its pattern's handle),
  // and that model's pattern, or null for a plain lattice.
  LatticeNBModel& OwnerModel() const { return *Shared->Model; }
  LatticeNBModel* OwnerPattern() const { return Shared->Pattern; }
  // Whether this handle names the pattern of the owning model.
  bool NamesPattern() const { return NamesOwnersPattern; }
  // Puts model, of the owning model's kind, in the owning model's place, which it releases:
  // from then on every handle of the owning model and of its pattern names model or its pattern.
  void Replace(std::unique_ptr<LatticeNBModel> model) const;

private:
  struct Owner {
    std::unique_ptr<LatticeNBModel> Model;
    // The pattern of Model, or null if Model is a plain lattice.
    LatticeNBModel* Pattern = nullptr;
    Use Uses;
  };
  LatticeHandle(std::shared_ptr<Owner> shared, bool namesPattern);

  std::shared_ptr<Owner> Shared;
  // Whether the handle names the pattern of the owning model rather than the model itself.
  bool NamesOwnersPattern;
};

#endif
