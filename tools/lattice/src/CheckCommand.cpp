#include "CheckCommand.h"

#include "AtomicOutputFile.h"
#include "AvailableMemory.h"
#include "CheckReport.h"
#include "FileNames.h"
#include "LatticeChecker.h"
#include "LatticeFile.h"
#include "LatticeNBModel.h"
#include "OptionChecks.h"
#include "PrinterProfile.h"
#include "SolidFile.h"
#include "ToolError.h"
#include "TriangleMesh.h"

#include "Interrupter.h"

#include <iostream>
#include <sstream>
#include <utility>

namespace {

// The skinned part, read as fill and mesh read a solid.
LatticeCheck::SkinOptions SkinPartOf(const std::string& path) {
  const LatticeDesign::TriangleMesh mesh =
      LatticeJobs::ReadSolidFile(path, "part", [](const std::string& warning) {
        std::cerr << "lattice: warning: " << warning << '\n';
      });
  mesh.Check(path);
  LatticeCheck::SkinOptions skin;
  skin.PartPoints.reserve(3 * mesh.Vertices().size());
  for (const LatticeDesign::TriangleMesh::Point& p : mesh.Vertices()) {
    skin.PartPoints.insert(
        skin.PartPoints.end(),
        {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
  }
  skin.PartTriangles.reserve(3 * mesh.Triangles().size());
  for (const LatticeDesign::TriangleMesh::Triangle& t : mesh.Triangles()) {
    skin.PartTriangles.insert(skin.PartTriangles.end(), t.begin(), t.end());
  }
  return skin;
}

} // namespace

CheckCommand::CheckCommand(CLI::App& app) {
  Command = app.add_subcommand(
      "check", "Check a lattice against a printer profile: will it print? Exit status 0 when "
               "it passes, 3 when a rule is broken.");
  Command->add_option("file", Input, "Lattice file to read")->required();
  Command->add_option("--printer", Profile, "Printer profile (JSON) whose rules apply")->required();
  Command
      ->add_option("--build-direction", BuildDirection,
                   "Direction layers stack in, x,y,z (default: the profile's)")
      ->delimiter(',')
      ->expected(3)
      ->check(OptionChecks::Finite());
  Command
      ->add_option("--plate-tolerance", PlateTolerance,
                   "Nodes at most this far above the lowest stand on the build plate")
      ->check(OptionChecks::NonNegativeFinite())
      ->capture_default_str();
  Command->add_flag("--json", Json, "Print the summary as one JSON object");
  Command->add_option("-o,--output", Flags,
                      "Write the flagged beams and nodes here (.csv or .json)");
  Command->add_option("--vtk", Vtk, "Write the lattice with its flags as VTK cell data here");
  Command->add_option("--skin", Skin,
                      "Check the lattice inside this part (.stl or .3mf) with a solid skin: "
                      "enclosed voids trap powder or resin");
  Command->add_option("--skin-thickness", SkinThickness, "Thickness of the skin")
      ->check(OptionChecks::NonNegativeFinite());
  Command
      ->add_option("--drain-holes", DrainHoles, "Drain holes through the skin at its lowest points")
      ->check(CLI::NonNegativeNumber);
  Command->add_option("--drain-diameter", DrainDiameter, "Diameter of the drain holes")
      ->check(OptionChecks::NonNegativeFinite());
  Command
      ->add_option("--voxel", Voxel,
                   "Voxel the skinned part is meshed at (default: the mesh's for the beams)")
      ->check(OptionChecks::NonNegativeFinite());
}

int CheckCommand::Run(std::ostream& out) const {
  std::string flagsFormat;
  if (!Flags.empty()) {
    flagsFormat = FileNames::LoweredExtension(Flags);
    if (flagsFormat != "csv" && flagsFormat != "json") {
      throw ToolError(Flags + ": flags are written as .csv or .json, not ." + flagsFormat);
    }
  }
  if (Skin.empty() &&
      (SkinThickness > 0.0 || DrainHoles > 0 || DrainDiameter > 0.0 || Voxel > 0.0)) {
    throw ToolError(
        "--skin-thickness, --drain-holes, --drain-diameter and --voxel need --skin PART");
  }
  if (!Skin.empty() && !(SkinThickness > 0.0)) {
    throw ToolError("--skin needs --skin-thickness");
  }
  if (DrainHoles > 0 && !(DrainDiameter > 0.0)) {
    throw ToolError("--drain-holes needs --drain-diameter");
  }
  const LatticeCheck::PrinterProfile profile = LatticeCheck::ProfileFromFile(Profile);
  const std::unique_ptr<LatticeNBModel> lattice = LatticeFile::Load(Input);
  LatticeMemory::Require(LatticeCheck::CheckBytes(lattice->NumNodes(), lattice->NumBeams()),
                         "checking " + Input);
  LatticeCheck::CheckOptions options;
  options.PlateTolerance = PlateTolerance;
  if (!BuildDirection.empty()) {
    options.BuildDirection = {BuildDirection[0], BuildDirection[1], BuildDirection[2]};
  }
  if (!Skin.empty()) {
    LatticeCheck::SkinOptions skin = SkinPartOf(Skin);
    skin.SkinThickness = SkinThickness;
    skin.DrainHoles = DrainHoles;
    skin.DrainDiameter = DrainDiameter;
    skin.VoxelSize = Voxel;
    options.Skin = std::move(skin);
  }
  LatticeProgress::Interrupter progress;
  const LatticeCheck::CheckResult result =
      LatticeCheck::CheckLattice(*lattice, profile, options, progress);

  if (!Flags.empty()) {
    std::ostringstream text;
    if (flagsFormat == "csv") {
      LatticeCheck::WriteFlagsCsv(*lattice, result, text);
    } else {
      text << LatticeCheck::FlagsJson(*lattice, result);
    }
    const std::string bytes = text.str();
    AtomicOutputFile::WriteBytes(Flags, bytes.data(), bytes.size());
  }
  if (!Vtk.empty()) {
    std::ostringstream text;
    LatticeCheck::WriteFlagsVtk(*lattice, result, text);
    const std::string bytes = text.str();
    AtomicOutputFile::WriteBytes(Vtk, bytes.data(), bytes.size());
  }
  if (Json) {
    out << LatticeCheck::SummaryJson(result, profile);
  } else {
    out << Input << ": " << lattice->NumNodes() << " nodes, " << lattice->NumBeams() << " beams\n";
    LatticeCheck::WriteSummaryText(result, profile, out);
  }
  return result.Passed() ? 0 : FailedStatus;
}
