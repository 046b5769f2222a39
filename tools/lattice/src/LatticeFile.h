// Lattice files as the tool loads and saves them: the jobs library's load and save, with its
// warnings printed on standard error and its progress shown there.
#ifndef LATTICE_TOOL_LATTICEFILE_H
#define LATTICE_TOOL_LATTICEFILE_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

  // LatticeJobs::LoadLattice, with one warning line per reason for refused beam entries on
  // standard error ("lattice: warning: ..."), counted in refusals.
  static std::unique_ptr<LatticeNBModel> Load(const std::string& path, Refusals& refusals);
  static std::unique_ptr<LatticeNBModel> Load(const std::string& path);

  // LatticeJobs::SaveLattice. Throws ToolError.
  static void Save(const LatticeNBModel& lattice, const std::string& path);

  // Prints each of a job's warnings as "lattice: warning: LINE" on standard error.
  static void Warn(const std::vector<std::string>& warnings);
};

#endif
