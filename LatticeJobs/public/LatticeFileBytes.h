// Reading and writing lattice files (.zms) within the memory budget: the bytes of a file read
// no further than its size, or for a pipe or device its header, allows, and the memory a load or
// a save takes, so that what one host writes under a limit, the next reads under it.
#ifndef LATTICEJOBS_LATTICEFILEBYTES_H
#define LATTICEJOBS_LATTICEFILEBYTES_H

#include "LatticeFileJob.h"
#include "LatticeJobsExport.h"

#include "Interrupter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace LatticeJobs {

// The bytes of the lattice file at path. A regular file is read whole, after checking that it
// and its decoded stream fit in the budget; a pipe or device no further than its header's value
// count allows (bytes that do not start as a stream come back after the header, for the decoder
// to refuse). Throws JobError ("cannot open PATH: reason", "PATH: the header announces N values,
// ...") and LatticeMemory::InsufficientMemory.
LATTICEJOBS_API std::vector<std::uint8_t> ReadLatticeFileBytes(const std::string& path);

// The lattice that bytes (size of them: a lattice file's contents, from a file or from memory)
// hold, in a new model of the kind they hold, checked against the budget as LoadLattice checks a
// file; source names the bytes in every message and warning ("PATH", "the bytes"). Throws
// JobError "SOURCE: not a lattice file (...)", "SOURCE: damaged lattice file (...)" or
// "SOURCE: a stream format this library cannot read (...)", and
// LatticeMemory::InsufficientMemory. The library's own lines about refused entries are kept off
// standard output (on this thread; other threads may do the same at once). Progress: the stage
// "loading SOURCE".
LATTICEJOBS_API LoadedLattice LoadLatticeBytes(const std::uint8_t* bytes, std::size_t size,
                                               const std::string& source,
                                               LatticeProgress::Interrupter& progress);

// The bytes of lattice's lattice file, as SaveLattice writes them: the lattice's stream in the
// stream's own file encoding. Throws JobError "cannot write WHAT: the lattice could not be
// streamed" when the stream cannot hold it (2^32 or more nodes or beams).
LATTICEJOBS_API std::vector<std::uint8_t> EncodeLattice(const LatticeNBModel& lattice,
                                                        const std::string& what);

// The memory loading a file of fileBytes that holds that many nodes and beams takes at its peak:
// the bytes read, the decoded stream and the model. Saturating.
LATTICEJOBS_API std::uint64_t LoadBytes(std::uint64_t fileBytes, std::uint64_t nodes,
                                        std::uint64_t beams);

// The memory saving a lattice of that many nodes and beams takes besides the model: the encoded
// stream and its bytes, each at most the file's size. Never less than what LoadBytes adds to the
// model for the file written.
LATTICEJOBS_API std::uint64_t SaveBytes(std::uint64_t nodes, std::uint64_t beams);

} // namespace LatticeJobs

#endif
