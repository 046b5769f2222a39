#include "WeldJob.h"

#include "AvailableMemory.h"
#include "CountsText.h"
#include "DesignError.h"
#include "JobError.h"
#include "JobStage.h"
#include "LatticeFileBytes.h"
#include "LatticeFileJob.h"
#include "LatticeWelding.h"
#include "MemoryCosts.h"
#include "PathNames.h"

#include <utility>

namespace {

// Scratch bytes per node besides the new model, from the tables the welder keeps: its groups,
// new ids, chain links and search grid (up to three slots per node, each 12 bytes).
constexpr std::uint64_t WeldBytesPerNode = 4 + 4 + 4 + 3 * 12;

} // namespace

namespace LatticeJobs {

std::uint64_t WeldBytes(std::uint64_t nodes, std::uint64_t beams, bool save) {
  // The input held, the result at most as large, the welder's tables and the save.
  const std::uint64_t work =
      LatticeMemory::Plus(LatticeMemory::Times(2, LatticeMemory::ModelBytes(nodes, beams)),
                          LatticeMemory::Times(WeldBytesPerNode, nodes));
  return save ? LatticeMemory::Plus(work, SaveBytes(nodes, beams)) : work;
}

namespace {

WeldedLattice Weld(const LatticeNBModel& lattice, double tolerance, const std::string& what,
                   LatticeProgress::Interrupter& progress, bool save) {
  try {
    LatticeMemory::Require(WeldBytes(lattice.NumNodes(), lattice.NumBeams(), save),
                           "welding " + what + " (" +
                               CountsText(lattice.NumNodes(), lattice.NumBeams()) + ")");
    WeldedLattice welded;
    {
      JobStage stage(progress, "welding " + what);
      LatticeDesign::WeldResult result = LatticeDesign::WeldLattice(lattice, tolerance, progress);
      welded.Lattice = std::move(result.Lattice);
      static_cast<LatticeDesign::WeldReport&>(welded.Report) = result.Report;
    }
    welded.Report.Nodes = welded.Lattice->NumNodes();
    welded.Report.Beams = welded.Lattice->NumBeams();
    return welded;
  } catch (const LatticeDesign::DesignError& error) {
    throw JobError(error.what());
  }
}

} // namespace

WeldedLattice WeldLattice(const LatticeNBModel& lattice, double tolerance, const std::string& what,
                          LatticeProgress::Interrupter& progress) {
  return Weld(lattice, tolerance, what, progress, false);
}

WeldReport RunWeld(const WeldOptions& options, LatticeProgress::Interrupter& progress) {
  const std::string output = options.Output.empty() ? options.Input : options.Output;
  PathNames::RefuseOtherFormat(output);
  const LoadedLattice loaded = LoadLattice(options.Input, progress);
  WeldedLattice welded = Weld(*loaded.Lattice, options.Tolerance, options.Input, progress, true);
  SaveLattice(*welded.Lattice, output, progress);
  welded.Report.Output = output;
  return welded.Report;
}

} // namespace LatticeJobs
