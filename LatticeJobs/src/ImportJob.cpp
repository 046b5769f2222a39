/*
 * Carries lattices between 3MF files and the lattice model. An import reads the file, gathers what
 * the reader found into a report and saves the model under the output path; the writer goes the
 * other way, from a model to a 3MF file. Without lib3mf both directions still exist but throw a
 * JobError, so callers need no conditional code.
 */
#include "ImportJob.h"

#include "DesignError.h"
#include "JobError.h"
#include "JobStage.h"
#include "LatticeFileJob.h"
#include "LatticeFormatCheck.h"
#include "OutputStreamFile.h"
#include "PathNames.h"
#if defined(LATTICEJOBS_HAVE_THREEMF)
#include "ThreeMfReader.h"
#include "ThreeMfWriter.h"
#endif

namespace {

// "PATH: N what", where there are any.
void WarnOf(std::vector<std::string>& warnings, const std::string& path, std::uint64_t count,
            const char* what) {
  // The text follows the number directly, so callers begin it with a space.
  if (count > 0) {
    warnings.push_back(path + ": " + std::to_string(count) + what);
  }
}

} // namespace

namespace LatticeJobs {

// With a warn callback the reader's own lines go there and are not kept. The lines made from the
// counts further down go into the report either way.
ImportedLattice ReadThreeMfLattice(const std::string& path, LatticeProgress::Interrupter& progress,
                                   const std::function<void(const std::string&)>& warn) {
#if defined(LATTICEJOBS_HAVE_THREEMF)
  ImportedLattice imported;
  ImportReport& report = imported.Report;
  report.Input = path;
  LatticeThreeMf::LatticeRead read;
  try {
    // Scoped to the try block, so the stage has ended before a design error is converted or the
    // counts are reported.
    JobStage stage(progress, "reading " + path);
    read = LatticeThreeMf::ReadLattice(path, progress, [&report, &warn](const std::string& line) {
      if (warn) {
        warn(line);
      } else {
        report.Warnings.push_back(line);
      }
    });
  } catch (const LatticeDesign::DesignError& error) {
    throw JobError(error.what());
  }
  // From here on read.Lattice is empty, so the node and beam counts are taken from
  // imported.Lattice.
  imported.Lattice = std::move(read.Lattice);
  const LatticeThreeMf::LatticeReadReport& found = read.Report;
  report.Nodes = imported.Lattice->NumNodes();
  report.Beams = imported.Lattice->NumBeams();
  report.Meshes = found.Meshes;
  report.UnplacedMeshes = found.UnplacedMeshes;
  report.DuplicateBeams = found.DuplicateBeams;
  report.ReplacedRadii = found.ReplacedRadii;
  report.ZeroRadii = found.ZeroRadii;
  report.NonFiniteNodes = found.NonFiniteNodes;
  std::vector<std::string>& lines = report.Warnings;
  WarnOf(lines, path, found.UnplacedMeshes,
         " mesh objects with beams are not placed by the build and were left out");
  WarnOf(lines, path, found.ReplacedRadii,
         " beam radii are NaN, negative or at least a billion and were read as the lattice's "
         "radius");
  WarnOf(lines, path, found.ZeroRadii, " beam radii are zero");
  WarnOf(lines, path, found.NonFiniteNodes, " nodes have coordinates that are not finite");
  WarnOf(lines, path, found.DuplicateBeams,
         " beams repeat a pair of nodes already joined and were dropped");
  return imported;
#else
  (void)progress;
  (void)warn;
  throw JobError(path + ": this build reads no 3MF files (it was made without lib3mf)");
#endif
}

ImportReport RunImport(const ImportOptions& options, LatticeProgress::Interrupter& progress) {
  // The resolved path, not the option, is what is checked, saved to and reported, so the default
  // name meets the same refusals as a given one.
  const std::string output =
      options.Output.empty() ? PathNames::WithExtension(options.Input, ".zms") : options.Output;
  PathNames::RefuseOutputOverInput(output, {options.Input});
  PathNames::RefuseOtherFormat(output);
  ImportedLattice imported = ReadThreeMfLattice(options.Input, progress, options.Warn);
  SaveLattice(*imported.Lattice, output, progress);
  imported.Report.Output = output;
  return imported.Report;
}

// Returns how many beams the writer left out, so a caller can tell a complete file from a partial
// one.
std::uint64_t WriteThreeMfLattice(const LatticeNBModel& lattice, const std::string& path,
                                  LatticeProgress::Interrupter& progress) {
#if defined(LATTICEJOBS_HAVE_THREEMF)
  // Checked before the stage and the stream are opened, so a lattice the format cannot take starts
  // no writing.
  LatticeFormatCheck::Check(lattice, LatticeFormatCheck::ThreeMf, path);
  JobStage stage(progress, "writing " + path);
  std::uint64_t leftOut = 0;
  try {
    WriteThroughStream(path, progress, [&](std::ostream& file) {
      leftOut = LatticeThreeMf::WriteLattice(lattice, file, progress).LeftOutBeams;
    });
  } catch (const LatticeDesign::DesignError& error) {
    throw JobError(error.what());
  }
  return leftOut;
#else
  (void)lattice;
  (void)progress;
  throw JobError(path + ": this build writes no 3MF files (it was made without lib3mf)");
#endif
}

} // namespace LatticeJobs
