/*
 * Double dispatch over the lattice kinds: Visit enters through the model's virtual Accept, and
 * both base VisitConcrete overloads end in the virtual VisitDefault, so overriding that one method
 * catches both kinds.
 */
#include "LatticeNBModelConstVisitor.h"

#include "LatticeNBModel.h"
#include "LatticePatternNBModel.h"

LatticeNBModelConstVisitor::LatticeNBModelConstVisitor() = default;

LatticeNBModelConstVisitor::LatticeNBModelConstVisitor(const LatticeNBModelConstVisitor&) = default;

LatticeNBModelConstVisitor&
LatticeNBModelConstVisitor::operator=(const LatticeNBModelConstVisitor&) = default;

LatticeNBModelConstVisitor::~LatticeNBModelConstVisitor() = default;

HRESULT LatticeNBModelConstVisitor::Visit(const LatticeNBModel& model) {
  return model.Accept(*this);
}

HRESULT LatticeNBModelConstVisitor::VisitDefault(const LatticeNBModel&) {
  return E_FAIL;
}

HRESULT LatticeNBModelConstVisitor::VisitConcrete(const LatticePatternNBModel& model) {
  // Converting to the base reference needs the complete LatticePatternNBModel, hence its include.
  return VisitDefault(model);
}

HRESULT LatticeNBModelConstVisitor::VisitConcrete(const LatticeNBModel& model) {
  return VisitDefault(model);
}
