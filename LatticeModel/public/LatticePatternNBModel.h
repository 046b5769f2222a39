// A lattice that carries a second, small lattice (its pattern) and stamps translated copies of
// it into itself under fresh ids.
#ifndef LATTICEMODEL_LATTICEPATTERNNBMODEL_H
#define LATTICEMODEL_LATTICEPATTERNNBMODEL_H

#include "LatticeNBModel.h"

class LATTICEMODEL_API LatticePatternNBModel : public LatticeNBModel {
public:
  // An empty lattice with an empty pattern.
  LatticePatternNBModel();
  // Releases the pattern, then the lattice itself.
  ~LatticePatternNBModel() override;

  // Calls the visitor's VisitConcrete for LatticePatternNBModel and returns its result.
  HRESULT Accept(LatticeNBModelConstVisitor& visitor) const override;

  // The pattern, a model of its own that the inherited queries never see. Valid for the life
  // of this object.
  LatticeNBModel& GetPattern();
  const LatticeNBModel& GetPattern() const;

  // Stamps one copy of the pattern, moved by (dx, dy, dz), with every node id shifted by
  // NodeSupId() + 1 and every beam id by BeamSupId() + 1 (taken before the first addition,
  // modulo 2^32). Node radii are not copied; stamped nodes get theirs from the stamped beams.
  void AddPattern(double dx, double dy, double dz);

private:
  LatticeNBModel Pattern;
};

#endif
