// A visitor that names a lattice's kind.
#ifndef LATTICEMODEL_LATTICENBMODELTYPEVISITOR_H
#define LATTICEMODEL_LATTICENBMODELTYPEVISITOR_H

#include "LatticeNBModelConstVisitor.h"

#include <cstdint>

class LATTICEMODEL_API LatticeNBModelTypeVisitor : public LatticeNBModelConstVisitor {
public:
  // The kinds of lattice. The values are written into lattice streams and never change.
  enum LatticeType : std::int32_t { UndefinedLattice = -1, BaseLattice = 0, PatternLattice = 1 };

  // Holds UndefinedLattice until its first visit.
  LatticeNBModelTypeVisitor();
  LatticeNBModelTypeVisitor(const LatticeNBModelTypeVisitor& other);
  LatticeNBModelTypeVisitor& operator=(const LatticeNBModelTypeVisitor& other);
  ~LatticeNBModelTypeVisitor() override;

  // Visits model and stores the kind held afterwards in type, whatever the visit returned.
  // S_OK for the library's two model classes; the visit's failure code otherwise.
  HRESULT GetType(const LatticeNBModel& model, LatticeType& type);

private:
  HRESULT VisitDefault(const LatticeNBModel& model) override;
  HRESULT VisitConcrete(const LatticePatternNBModel& model) override;
  HRESULT VisitConcrete(const LatticeNBModel& model) override;

  LatticeType Type;
};

#endif
