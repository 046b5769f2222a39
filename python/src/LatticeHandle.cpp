/*
 * Keeps a model and a raw pointer to its pattern in an Owner shared by the copies of a handle; a
 * handle itself holds only that share and a flag choosing between the two. Handles look the model
 * up through the Owner on each call, which is how Replace reaches handles that already exist.
 */
#include "LatticeHandle.h"

#include "LatticeNBModel.h"
#include "LatticeNBModelTypeVisitor.h"
#include "LatticePatternNBModel.h"

#include <cassert>
#include <utility>

namespace {

bool IsPattern(const LatticeNBModel& model) {
  LatticeNBModelTypeVisitor visitor;
  LatticeNBModelTypeVisitor::LatticeType type = LatticeNBModelTypeVisitor::UndefinedLattice;
  visitor.GetType(model, type);
  return type == LatticeNBModelTypeVisitor::PatternLattice;
}

// The pattern of model, or null for a plain lattice.
LatticeNBModel* PatternOf(LatticeNBModel& model) {
  return IsPattern(model) ? &static_cast<LatticePatternNBModel&>(model).GetPattern() : nullptr;
}

} // namespace

LatticeHandle::LatticeHandle(std::unique_ptr<LatticeNBModel> model)
    : Shared(std::make_shared<Owner>()), NamesOwnersPattern(false) {
  // Read before the move, which leaves model null.
  Shared->Pattern = PatternOf(*model);
  Shared->Model = std::move(model);
}

LatticeHandle::LatticeHandle(std::shared_ptr<Owner> shared, bool namesPattern)
    : Shared(std::move(shared)), NamesOwnersPattern(namesPattern) {}

LatticeHandle LatticeHandle::Pattern() const {
  assert(IsPatternLattice());
  return LatticeHandle(Shared, true);
}

LatticePatternNBModel& LatticeHandle::PatternModel() const {
  assert(IsPatternLattice());
  return static_cast<LatticePatternNBModel&>(Model());
}

bool LatticeHandle::IsPatternLattice() const {
  return IsPattern(Model());
}

void LatticeHandle::Replace(std::unique_ptr<LatticeNBModel> model) const {
  // The kind has to stay the same: Model() dereferences Shared->Pattern for pattern handles, and a
  // plain lattice would make it null.
  assert(IsPattern(*model) == (Shared->Pattern != nullptr));
  Shared->Pattern = PatternOf(*model);
  Shared->Model = std::move(model);
}

std::string LatticeHandle::Kind() const {
  return IsPatternLattice() ? "pattern" : "plain";
}
