#include "LatticeFileJob.h"

#include "ImportJob.h"
#include "InputFiles.h"
#include "JobError.h"
#include "JobStage.h"
#include "LatticeFileBytes.h"
#include "OutputFile.h"
#include "PathNames.h"

#include <boost/tuple/tuple.hpp>

#include <string>
#include <utility>
#include <vector>

namespace LatticeJobs {

LoadedLattice LoadLattice(const std::string& path, LatticeProgress::Interrupter& progress) {
  InputFiles::CheckReadable(path);
  if (PathNames::LoweredExtension(path) == "3mf") {
    ImportedLattice imported = ReadThreeMfLattice(path, progress);
    LoadedLattice read;
    read.Lattice = std::move(imported.Lattice);
    read.Warnings = std::move(imported.Report.Warnings);
    return read;
  }
  const std::vector<std::uint8_t> bytes = ReadLatticeFileBytes(path);
  return LoadLatticeBytes(bytes.data(), bytes.size(), path, progress);
}

void SaveLattice(const LatticeNBModel& lattice, const std::string& path,
                 LatticeProgress::Interrupter& progress) {
  if (PathNames::LoweredExtension(path) == "3mf") {
    // A beam with both ends at one node would be left out: refused instead, before any output.
    LatticeNBModel::edge_iterator beam, beamsEnd;
    for (boost::tie(beam, beamsEnd) = lattice.GetBeams(); beam != beamsEnd; ++beam) {
      const std::pair<std::size_t, std::size_t> ends = lattice.GetNodes(*beam);
      if (ends.first == ends.second) {
        throw JobError("cannot write " + path + " as 3MF: beam " +
                       std::to_string(lattice[*beam].Id) +
                       " has both ends at one node, which 3MF cannot hold");
      }
    }
    WriteThreeMfLattice(lattice, path, progress);
    return;
  }
  JobStage stage(progress, "saving " + path);
  stage.Check();
  // The bytes go through the output file, so that an interrupt knows the temporary; a request
  // to stop that came while they were written is honoured before the file gets its name.
  const std::vector<std::uint8_t> bytes = EncodeLattice(lattice, path);
  OutputFile output(path);
  output.Append(bytes.data(), bytes.size());
  stage.Check();
  output.Commit();
}

} // namespace LatticeJobs
