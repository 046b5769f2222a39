#include "DesignCommands.h"

#include "AvailableMemory.h"
#include "DesignError.h"
#include "FileNames.h"
#include "LatticeFile.h"
#include "LatticeFileBytes.h"
#include "LatticeNBModel.h"
#include "LatticeWelder.h"
#include "MemoryCosts.h"
#include "ProgressReporter.h"
#include "ToolError.h"

#include <memory>

namespace {

// Scratch bytes per node and per beam besides the new model, from the tables each command
// keeps: the welder's groups, new ids, chain links and search grid (up to three slots per node,
// each 12 bytes); the cleaner's beam ends, beam records and per-node flags and counts.
constexpr std::uint64_t WeldBytesPerNode = 4 + 4 + 4 + 3 * 12;
constexpr std::uint64_t CleanBytesPerNode = 4 + 4 + 4 + 1;
constexpr std::uint64_t CleanBytesPerBeam = 8 + 8 + 8 + 1;

std::string CountsText(const LatticeNBModel& lattice) {
  return std::to_string(lattice.NumNodes()) + " nodes, " + std::to_string(lattice.NumBeams()) +
         " beams";
}

// A ProgressReporter fed by the library's callback.
class ProgressBridge {
public:
  ProgressBridge(const std::string& label, std::uint64_t total) : Reporter(label, total) {}
  LatticeDesign::ProgressCallback Callback() {
    return [this](std::uint64_t done, std::uint64_t) {
      if (done > Shown) {
        Reporter.Advance(done - Shown);
        Shown = done;
      }
    };
  }
  void Finish() { Reporter.Finish(); }

private:
  ProgressReporter Reporter;
  std::uint64_t Shown = 0;
};

} // namespace

void DesignCommands::Weld(const std::string& input, const std::string& output, double tolerance,
                          std::ostream& out) {
  FileNames::RefuseOtherFormat(output);
  const std::unique_ptr<LatticeNBModel> lattice = LatticeFile::Load(input);
  try {
    // The input held, the result at most as large, the welder's tables and the save.
    LatticeMemory::Require(2 * LatticeMemory::ModelBytes(lattice->NumNodes(), lattice->NumBeams()) +
                               WeldBytesPerNode * lattice->NumNodes() +
                               LatticeJobs::SaveBytes(lattice->NumNodes(), lattice->NumBeams()),
                           "welding " + input + " (" + CountsText(*lattice) + ")");
    ProgressBridge progress("welding " + input,
                            std::uint64_t{lattice->NumNodes()} + lattice->NumBeams());
    LatticeDesign::LatticeWelder::Report report;
    const std::unique_ptr<LatticeNBModel> welded =
        LatticeDesign::LatticeWelder::Weld(*lattice, tolerance, report, progress.Callback());
    progress.Finish();
    LatticeFile::Save(*welded, output);
    out << "wrote " << output << ": " << CountsText(*welded) << " (" << report.MergedNodes
        << " nodes merged, " << report.CollapsedBeams << " beams collapsed to a point, "
        << report.DuplicateBeams << " repeated beams dropped)\n";
  } catch (const LatticeDesign::DesignError& error) {
    throw ToolError(error.what());
  }
}

void DesignCommands::Clean(const std::string& input, const std::string& output,
                           const LatticeDesign::CleanSettings& settings, std::ostream& out) {
  FileNames::RefuseOtherFormat(output);
  const std::unique_ptr<LatticeNBModel> lattice = LatticeFile::Load(input);
  try {
    // The input held, the result at most as large, the cleaner's tables and the save.
    LatticeMemory::Require(2 * LatticeMemory::ModelBytes(lattice->NumNodes(), lattice->NumBeams()) +
                               CleanBytesPerNode * lattice->NumNodes() +
                               CleanBytesPerBeam * lattice->NumBeams() +
                               LatticeJobs::SaveBytes(lattice->NumNodes(), lattice->NumBeams()),
                           "cleaning " + input + " (" + CountsText(*lattice) + ")");
    ProgressBridge progress("cleaning " + input, lattice->NumBeams());
    LatticeDesign::LatticeCleaner::Report report;
    const std::unique_ptr<LatticeNBModel> cleaned =
        LatticeDesign::LatticeCleaner::Clean(*lattice, settings, report, progress.Callback());
    progress.Finish();
    LatticeFile::Save(*cleaned, output);
    out << "wrote " << output << ": " << CountsText(*cleaned) << " (removed "
        << report.ZeroLengthBeams << " zero-length beams, " << report.DanglingBeams
        << " dangling beams, " << report.StrandedNodes << " nodes left without beams, "
        << report.SmallParts << " parts below " << settings.MinPartNodes << " nodes with "
        << report.SmallPartNodes << " nodes)\n";
  } catch (const LatticeDesign::DesignError& error) {
    throw ToolError(error.what());
  }
}
