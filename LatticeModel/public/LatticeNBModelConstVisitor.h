// The visitor base over const lattices: a model's Accept calls back the VisitConcrete overload
// for its own class. Derive from it and override the kinds you handle; every other kind lands in
// VisitDefault.
#ifndef LATTICEMODEL_LATTICENBMODELCONSTVISITOR_H
#define LATTICEMODEL_LATTICENBMODELCONSTVISITOR_H

#include "LatticeModelExport.h"
#include "LatticeResult.h"

class LatticeNBModel;
class LatticePatternNBModel;

class LATTICEMODEL_API LatticeNBModelConstVisitor {
public:
  LatticeNBModelConstVisitor();
  LatticeNBModelConstVisitor(const LatticeNBModelConstVisitor& other);
  LatticeNBModelConstVisitor& operator=(const LatticeNBModelConstVisitor& other);
  virtual ~LatticeNBModelConstVisitor();

  // Returns model.Accept(*this): the model's class picks the VisitConcrete overload.
  HRESULT Visit(const LatticeNBModel& model);

  // Reached for every kind a derived visitor does not handle. Returns E_FAIL, changes nothing.
  virtual HRESULT VisitDefault(const LatticeNBModel& model);
  // Pattern lattices arrive here; the base passes them on to VisitDefault.
  virtual HRESULT VisitConcrete(const LatticePatternNBModel& model);
  // Plain lattices arrive here; the base passes them on to VisitDefault.
  virtual HRESULT VisitConcrete(const LatticeNBModel& model);
};

#endif
