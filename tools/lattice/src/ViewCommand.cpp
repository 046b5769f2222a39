/*
 * Draws a lattice file as an HTML page, optionally with a solid's triangles and the findings of a
 * printer check. Run tests the option values first, then loads the profile, the solid and the
 * lattice, asks for the memory needed, runs the check and only then builds the page. The ViewInput
 * record gathers what the page writer needs besides the lattice. Failures leave Run as exceptions,
 * before the summary is printed.
 */
#include "ViewCommand.h"

#include "AtomicOutputFile.h"
#include "AvailableMemory.h"
#include "FileNames.h"
#include "LatticeChecker.h"
#include "LatticeFile.h"
#include "LatticeNBModel.h"
#include "OptionChecks.h"
#include "PrinterProfile.h"
#include "StlReading.h"
#include "ToolError.h"
#include "TriangleMesh.h"
#include "ViewPage.h"

#include "Interrupter.h"

#include <filesystem>
#include <optional>
#include <sstream>

ViewCommand::ViewCommand(CLI::App& app) {
  Command = app.add_subcommand(
      "view", "Draw a lattice as one HTML page to turn and zoom in a browser (no network needed).");
  Command->add_option("file", Input, "Lattice file to read")->required();
  Command->add_option("--check", Profile,
                      "Printer profile (JSON): colour the beams and nodes that break its rules");
  // The comma delimiter lets the direction be one argument: 0,0,1 becomes three numbers.
  // BuildDirection is thus either empty or holds three values, which Run relies on when it indexes
  // them.
  Command
      ->add_option("--build-direction", BuildDirection,
                   "With --check: direction layers stack in, x,y,z (default: the profile's)")
      ->delimiter(',')
      ->expected(3)
      ->check(OptionChecks::Finite());
  Command->add_option("--mesh", Mesh, "A meshed solid (.stl) to draw with the lattice");
  Command->add_option("-o,--output", Output, "HTML page to write")->required();
}

void ViewCommand::Run(std::ostream& out) const {
  // The checks on names and options come before any file is read, so a mistyped command fails at
  // once.
  const std::string extension = FileNames::LoweredExtension(Output);
  if (extension != "html" && extension != "htm") {
    throw ToolError(Output + ": the view is an .html page, not ." + extension);
  }
  if (!BuildDirection.empty() && Profile.empty()) {
    throw ToolError("--build-direction needs --check");
  }
  std::optional<LatticeCheck::PrinterProfile> profile;
  if (!Profile.empty()) {
    profile = LatticeCheck::ProfileFromFile(Profile);
  }
  LatticeCheck::ViewInput input;
  if (!Mesh.empty()) {
    if (FileNames::LoweredExtension(Mesh) != "stl") {
      throw ToolError(Mesh + ": the solid is read from an .stl file");
    }
    const LatticeDesign::TriangleMesh mesh = LatticeDesign::ReadStl(Mesh);
    // Each triangle becomes nine floats, three corners of three coordinates, with shared vertices
    // repeated. The divisions by 9 further down recover the triangle count from this layout.
    input.SolidTriangles.reserve(mesh.Triangles().size() * 9);
    for (const LatticeDesign::TriangleMesh::Triangle& triangle : mesh.Triangles()) {
      for (const std::uint32_t corner : triangle) {
        // Tested before the index is used, since operator[] on the vertex list would not catch one
        // past the end.
        if (corner >= mesh.Vertices().size()) {
          throw ToolError(Mesh + ": a triangle names a vertex the file does not hold");
        }
        for (const double coordinate : mesh.Vertices()[corner]) {
          input.SolidTriangles.push_back(static_cast<float>(coordinate));
        }
      }
    }
  }
  const std::unique_ptr<LatticeNBModel> lattice = LatticeFile::Load(Input);
  const std::uint64_t nodes = lattice->NumNodes();
  const std::uint64_t beams = lattice->NumBeams();
  // Asked before the check and the page take their memory. The check's share counts only when a
  // profile was given.
  LatticeMemory::Require(
      // The page is put together in memory, and copied once, before it is written.
      2 * LatticeCheck::ViewPageBytes(nodes, beams, input.SolidTriangles.size() / 9) +
          (profile ? LatticeCheck::CheckBytes(nodes, beams) : 0),
      "drawing " + Input);
  std::optional<LatticeCheck::CheckResult> result;
  if (profile) {
    LatticeProgress::Interrupter progress;
    LatticeCheck::CheckOptions options;
    if (!BuildDirection.empty()) {
      options.BuildDirection = {BuildDirection[0], BuildDirection[1], BuildDirection[2]};
    }
    result = LatticeCheck::CheckLattice(*lattice, *profile, options, progress);
    // Points into result, which therefore has to stay alive and unchanged until the page is
    // written.
    input.Check = &*result;
  }
  input.Title = std::filesystem::path(Input).filename().string() +
                (profile ? " checked against " + profile->Name : std::string());
  std::ostringstream page;
  LatticeCheck::WriteViewPage(*lattice, input, page);
  const std::string bytes = page.str();
  // Output is first touched here, with the whole page ready, so a failure while checking or
  // drawing leaves an existing file as it was.
  AtomicOutputFile::WriteBytes(Output, bytes.data(), bytes.size());
  out << "wrote " << Output << ": " << nodes << " nodes, " << beams << " beams";
  if (result) {
    out << (result->Passed() ? ", passes " : ", fails ") << profile->Name;
  }
  if (!input.SolidTriangles.empty()) {
    out << ", " << input.SolidTriangles.size() / 9 << " solid triangles";
  }
  out << '\n';
}
