// Writes a lattice of either kind into a ZURMathStream and reads it back into a new model of
// the kind found. The stream holds a 16-bit tag 4202, a 16-bit kind, then one lattice block
// (plain lattice) or two (pattern lattice: the pattern, then the lattice's own part). A block is
// the node and beam counts (32-bit), then per node its id (32-bit) and x, y, z (doubles), then
// per beam its id, start id, end id (32-bit) and start and end radius (doubles).
#ifndef LATTICEMODEL_LATTICESTREAMSERVICES_H
#define LATTICEMODEL_LATTICESTREAMSERVICES_H

#include "LatticeModelExport.h"
#include "LatticeResult.h"

#include "ZURMathStream.h"

#include <cstdint>

class LatticeNBModel;
class LatticePatternNBModel;

class LATTICEMODEL_API LatticeStreamServices {
public:
  // Writes the lattice. Returns S_OK; the failure of the kind lookup (only the tag written);
  // E_FAIL for a kind other than plain or pattern (tag and kind written); E_FAIL, before that
  // block's counts, for a block of 2^32 or more nodes or beams, which cannot be counted in 32 bits.
  static HRESULT Stream(ZURMathStream& stream, const LatticeNBModel& lattice);

  // Reads one lattice into a new model that becomes the caller's (release it with delete).
  // oLattice must be null: otherwise a line goes to standard output and E_INVALIDARG comes back
  // with nothing read. A wrong tag (one value read) or kind (two read) gives E_FAIL with no model
  // made. The entries are replayed through AddNode and AddBeam unchecked, so every derived value
  // is rebuilt and a beam AddBeam refuses is left out; the counts are honoured in full. The model
  // is handed over before its blocks are read, so an exception of the stream (ZURMathStreamError
  // when the data ends or holds another type) or of AddNode/AddBeam leaves it in oLattice.
  static HRESULT UnStream(ZURMathStream& stream, LatticeNBModel*& oLattice);

  // Does nothing; defined in the library, whose export list names it.
  ~LatticeStreamServices(); // NOLINT(performance-trivially-destructible)
  // Copies nothing, there being no data, and returns this object.
  LatticeStreamServices& operator=(const LatticeStreamServices& other);

private:
  static HRESULT StreamBaseLattice(ZURMathStream& stream, const LatticeNBModel& lattice,
                                   std::uint16_t tag);
  static HRESULT StreamPatternLattice(ZURMathStream& stream, const LatticePatternNBModel& lattice,
                                      std::uint16_t tag);
  static HRESULT UnStreamBaseLattice(ZURMathStream& stream, LatticeNBModel& lattice,
                                     std::uint16_t tag);
  static HRESULT UnStreamPatternLattice(ZURMathStream& stream, LatticePatternNBModel& lattice,
                                        std::uint16_t tag);
};

#endif
