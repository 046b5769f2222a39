/*
 * Adds to a lattice by way of a copy that replaces the original only on success. AllOrNothing does
 * not call Require, so a caller that wants the memory check makes it first.
 */
#include "BulkAppend.h"

#include "AvailableMemory.h"
#include "LatticeHandle.h"
#include "LatticeNBModel.h"
#include "LatticePatternNBModel.h"
#include "MemoryCosts.h"
#include "ModelCopy.h"

#include <memory>

namespace BulkAppend {

void Require(const LatticeHandle& lattice, std::uint64_t nodes, std::uint64_t beams,
             const std::string& what) {
  const LatticeNBModel& owner = lattice.OwnerModel();
  std::uint64_t copiedNodes = owner.NumNodes();
  std::uint64_t copiedBeams = owner.NumBeams();
  // The copy carries the pattern as well: an owner of 10 nodes with a pattern of 8, given 100
  // more, is priced at 118 nodes.
  if (const LatticeNBModel* pattern = lattice.OwnerPattern()) {
    copiedNodes += pattern->NumNodes();
    copiedBeams += pattern->NumBeams();
  }
  LatticeMemory::Require(LatticeMemory::ModelBytes(copiedNodes + nodes, copiedBeams + beams), what);
}

void AllOrNothing(const LatticeHandle& lattice, const std::function<void(LatticeNBModel&)>& add) {
  std::unique_ptr<LatticeNBModel> copy = ModelCopy::Of(lattice.OwnerModel());
  // The target lies inside the copy, so add has to be done with it before the copy is moved away.
  LatticeNBModel& target =
      lattice.NamesPattern() ? static_cast<LatticePatternNBModel&>(*copy).GetPattern() : *copy;
  add(target);
  lattice.Replace(std::move(copy));
}

} // namespace BulkAppend
