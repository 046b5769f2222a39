/*
 * Describes a lattice file in one of two ways, chosen by --volume. Without the flag the work goes
 * to LatticeCommands::Info; with it the lattice is loaded, summarised and meshed here, and the
 * mesh's figures follow the summary. The meshing path and the options that lead to it are compiled
 * under the same condition, so they come and go together.
 */
#include "InfoCommand.h"

#include "LatticeCommands.h"
#include "OptionChecks.h"

#if defined(LATTICE_TOOL_HAS_MESH)
#include "LatticeFile.h"
#include "LatticeFileJob.h"
#include "LatticeSummary.h"
#include "MeshCommand.h"
#include "MeshJob.h"
#include "StageProgress.h"

#include <nlohmann/json.hpp>
#endif

InfoCommand::InfoCommand(CLI::App& app) {
  Command = app.add_subcommand("info", "Describe a lattice file.");
  Command->add_option("file", Input, "Lattice file to read")->required();
  Command->add_flag("--json", Json, "Print one JSON object instead of text");
#if defined(LATTICE_TOOL_HAS_MESH)
  Command->add_flag("--volume", Volume, "Mesh the lattice and report its volume and density");
  // The check runs on a given value only, so the default 0.0 still reaches the mesh job when the
  // option is absent.
  Command
      ->add_option("--voxel", Voxel,
                   "With --volume: voxel size (default: a quarter of the smallest radius)")
      ->check(OptionChecks::PositiveFinite());
#endif
}

void InfoCommand::Run(std::ostream& out) const {
  if (Volume) {
    RunVolume(out);
  } else {
    LatticeCommands::Info(Input, Json, out);
  }
}

#if defined(LATTICE_TOOL_HAS_MESH)
void InfoCommand::RunVolume(std::ostream& out) const {
  StageProgress progress("lattice info");
  const LatticeJobs::LoadedLattice loaded = LatticeJobs::LoadLattice(Input, progress);
  LatticeFile::Warn(loaded.Warnings);
  const LatticeSummary summary = LatticeSummary::Of(*loaded.Lattice);
  LatticeJobs::MeshOptions options;
  options.Input = Input;
  options.Voxel = Voxel;
  const LatticeJobs::MeshReport report =
      LatticeJobs::BuildMesh(*loaded.Lattice, options, progress).Report;
  if (Json) {
    nlohmann::ordered_json document;
    document["file"] = Input;
    // The summary's keys join the top level, after "file", because ordered_json keeps insertion
    // order.
    document.update(summary.ToJson());
    // TableJson yields text; parsing it nests the table as an object instead of a quoted string.
    document["mesh"] =
        nlohmann::ordered_json::parse(LatticeJobs::TableJson(LatticeJobs::TableOf(report)));
    out << document.dump(2) << '\n';
  } else {
    summary.Print(out, Input);
    out << "meshed: " << report.Mesher.Triangles << " triangles, " << report.Mesher.Check.Describe()
        << "\n  " << MeshCommand::Figures(report) << '\n';
  }
  MeshCommand::Warn(report);
}
#else
// Without the mesh library --volume is not registered and Volume stays false, so this body only
// lets Run link.
void InfoCommand::RunVolume(std::ostream&) const {}
#endif
