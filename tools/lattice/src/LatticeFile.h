// Lattice files: one lattice, written with LatticeStreamServices into a ZURMathStream and saved
// with the stream's own file encoding (extension .zms).
#ifndef LATTICE_TOOL_LATTICEFILE_H
#define LATTICE_TOOL_LATTICEFILE_H

#include <cstdint>
#include <memory>
#include <string>

class LatticeNBModel;

class LatticeFile {
public:
  // Beam entries of a file that the model refused while reading it, by reason.
  struct Refusals {
    // The entry names a node id the file does not hold.
    std::uint64_t UnknownNode = 0;
    // The entry joins two nodes that an earlier entry joins already.
    std::uint64_t RepeatedPair = 0;
  };

  // Reads the lattice in path into a new model of the kind the file holds. Throws ToolError,
  // naming the file, when it is missing, unreadable, not a lattice file, damaged, or larger than
  // the memory available (LatticeMemory::AvailableBytes) allows. No more bytes are read than the
  // file's size or, for a pipe or device, than the header's value count allows. Refused beam
  // entries are dropped with one warning line per reason on standard error (the library's own
  // messages are kept off standard output) and counted in refusals.
  static std::unique_ptr<LatticeNBModel> Load(const std::string& path, Refusals& refusals);
  static std::unique_ptr<LatticeNBModel> Load(const std::string& path);

  // Writes the lattice to path, beside it first and then renamed into place. Throws ToolError.
  static void Save(const LatticeNBModel& lattice, const std::string& path);
};

#endif
