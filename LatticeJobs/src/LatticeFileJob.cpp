#include "LatticeFileJob.h"

#include "InputFiles.h"
#include "JobStage.h"
#include "LatticeFileBytes.h"
#include "OutputFile.h"

#include <vector>

namespace LatticeJobs {

LoadedLattice LoadLattice(const std::string& path, LatticeProgress::Interrupter& progress) {
  InputFiles::CheckReadable(path);
  const std::vector<std::uint8_t> bytes = ReadLatticeFileBytes(path);
  return LoadLatticeBytes(bytes.data(), bytes.size(), path, progress);
}

void SaveLattice(const LatticeNBModel& lattice, const std::string& path,
                 LatticeProgress::Interrupter& progress) {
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
