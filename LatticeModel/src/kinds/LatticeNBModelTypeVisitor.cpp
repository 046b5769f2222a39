/*
 * Turns the visit into a kind value: Accept reaches one of the overrides, which records the kind
 * in Type, and GetType copies it out.
 */
#include "LatticeNBModelTypeVisitor.h"

#include "LatticeNBModel.h"

LatticeNBModelTypeVisitor::LatticeNBModelTypeVisitor() : Type(UndefinedLattice) {}

LatticeNBModelTypeVisitor::LatticeNBModelTypeVisitor(const LatticeNBModelTypeVisitor&) = default;

LatticeNBModelTypeVisitor&
LatticeNBModelTypeVisitor::operator=(const LatticeNBModelTypeVisitor&) = default;

LatticeNBModelTypeVisitor::~LatticeNBModelTypeVisitor() = default;

HRESULT LatticeNBModelTypeVisitor::GetType(const LatticeNBModel& model, LatticeType& type) {
  // The held type is not reset: a host Accept that never calls back leaves the previous kind.
  const HRESULT result = model.Accept(*this);
  type = Type;
  return result;
}

HRESULT LatticeNBModelTypeVisitor::VisitDefault(const LatticeNBModel&) {
  // Overwrites the kind an earlier visit left, so a reused visitor does not report it again.
  Type = UndefinedLattice;
  return E_FAIL;
}

HRESULT LatticeNBModelTypeVisitor::VisitConcrete(const LatticePatternNBModel&) {
  Type = PatternLattice;
  return S_OK;
}

// Also reached by a derived model that does not override Accept, which is therefore reported as
// BaseLattice.
HRESULT LatticeNBModelTypeVisitor::VisitConcrete(const LatticeNBModel&) {
  Type = BaseLattice;
  return S_OK;
}
