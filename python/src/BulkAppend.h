// Bulk additions to a lattice that add everything or nothing.
#ifndef LATTICEMODEL_PYTHON_BULKAPPEND_H
#define LATTICEMODEL_PYTHON_BULKAPPEND_H

#include <cstdint>
#include <functional>
#include <string>

class LatticeHandle;
class LatticeNBModel;

// The model cannot take back a node or a beam, so a bulk call that fails partway (memory runs
// out at its millionth node) would leave the lattice half built. These run the call on a copy of
// the lattice and put the copy in the lattice's place once the call is through; a failure drops
// the copy and leaves the lattice exactly as it was. The copy costs the time and memory of the
// lattice as it stands: a few large calls cost what one does, many small ones add up.
namespace BulkAppend {

// Throws InsufficientMemory (MemoryError in Python) naming what, before anything is built, when
// the copy of lattice's owning model and the nodes and beams the call adds do not fit in the
// memory budget.
void Require(const LatticeHandle& lattice, std::uint64_t nodes, std::uint64_t beams,
             const std::string& what);

// Calls add with the copy of the model that lattice names (of its pattern, for a pattern's
// handle) and, once add returns, puts the copy of the owning model in its place. Whatever add or
// the copy throws goes on, with the lattice as it was. The caller holds the lattice for writing.
void AllOrNothing(const LatticeHandle& lattice, const std::function<void(LatticeNBModel&)>& add);

} // namespace BulkAppend

#endif
