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

} // namespace

LatticeHandle::LatticeHandle(std::unique_ptr<LatticeNBModel> model)
    : Shared(std::make_shared<Owner>()), Target(model.get()) {
  Shared->Model = std::move(model);
}

LatticeHandle::LatticeHandle(std::shared_ptr<Owner> shared, LatticeNBModel* target)
    : Shared(std::move(shared)), Target(target) {}

LatticeHandle LatticeHandle::Pattern() const {
  return LatticeHandle(Shared, &PatternModel().GetPattern());
}

LatticePatternNBModel& LatticeHandle::PatternModel() const {
  assert(IsPatternLattice());
  return static_cast<LatticePatternNBModel&>(*Target);
}

bool LatticeHandle::IsPatternLattice() const {
  return IsPattern(*Target);
}

std::string LatticeHandle::Kind() const {
  return IsPatternLattice() ? "pattern" : "plain";
}
