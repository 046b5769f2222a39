/*
 * Draws a lattice as an HTML page, optionally with a solid around it and the findings of a
 * printability check. Options are checked first, then profile and solid are read, because both
 * enter the memory estimate that must pass before the heavy work. The check result, if there is
 * one, is handed to the page writer by pointer, and the page is built in memory before the output
 * file is written. One entry point takes a lattice already loaded; the other loads it and then
 * calls the first.
 */
#include "ViewJob.h"

#include "AvailableMemory.h"
#include "DesignError.h"
#include "JobError.h"
#include "JobStage.h"
#include "LatticeChecker.h"
#include "LatticeFileJob.h"
#include "MemoryCosts.h"
#include "OutputFile.h"
#include "PathNames.h"
#include "PrinterProfile.h"
#include "SolidFile.h"
#include "TriangleMesh.h"
#include "ViewPage.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>

namespace {

using LatticeJobs::JobError;
using LatticeJobs::ViewOptions;

// The solid's triangles as the page takes them: three corners of x, y, z each.
std::vector<float> SolidTriangles(const std::string& path, std::vector<std::string>& warnings) {
  LatticeDesign::TriangleMesh mesh;
  // Design errors are rethrown with their text as JobError, the type the other refusals here use.
  try {
    mesh = LatticeJobs::ReadSolidFile(
        path, "solid", [&warnings](const std::string& line) { warnings.push_back(line); });
  } catch (const LatticeDesign::DesignError& error) {
    throw JobError(error.what());
  }
  std::vector<float> triangles;
  // Nine floats per triangle, three corners of three coordinates: 12 triangles need 108.
  triangles.reserve(mesh.Triangles().size() * 9);
  for (const LatticeDesign::TriangleMesh::Triangle& triangle : mesh.Triangles()) {
    for (const std::uint32_t corner : triangle) {
      // Must come before the lookup, since indexing with operator[] checks no bounds.
      if (corner >= mesh.Vertices().size()) {
        throw JobError(path + ": a triangle names a vertex the file does not hold");
      }
      for (const double coordinate : mesh.Vertices()[corner]) {
        triangles.push_back(static_cast<float>(coordinate));
      }
    }
  }
  return triangles;
}

// The options that need no lattice.
void CheckOptions(const ViewOptions& options) {
  const std::string extension = LatticeJobs::PathNames::LoweredExtension(options.Output);
  if (extension != "html" && extension != "htm") {
    throw JobError(options.Output + ": the view is an .html page, not ." + extension);
  }
  if (!options.BuildDirection.empty() && options.CheckProfile.empty()) {
    throw JobError("a build direction is for a check: give a printer profile with it");
  }
  // An empty direction means none was given. The size is tested before the values, so a list of
  // two numbers is refused without looking at them.
  if (!options.BuildDirection.empty() &&
      (options.BuildDirection.size() != 3 ||
       !std::all_of(options.BuildDirection.begin(), options.BuildDirection.end(),
                    [](double value) { return std::isfinite(value); }))) {
    throw JobError("the build direction is three finite numbers x, y, z");
  }
}

} // namespace

namespace LatticeJobs {

ViewReport ViewLattice(const LatticeNBModel& lattice, const ViewOptions& options,
                       LatticeProgress::Interrupter& progress) {
  // Repeated here because callers holding a lattice can enter without RunView.
  CheckOptions(options);
  std::optional<LatticeCheck::PrinterProfile> profile;
  if (!options.CheckProfile.empty()) {
    profile = LatticeCheck::ProfileFromFile(options.CheckProfile);
  }
  ViewReport report;
  report.Output = options.Output;
  LatticeCheck::ViewInput input;
  if (!options.Solid.empty()) {
    input.SolidTriangles = SolidTriangles(options.Solid, report.Warnings);
  }
  ViewPlan plan;
  plan.Nodes = lattice.NumNodes();
  plan.Beams = lattice.NumBeams();
  plan.SolidTriangles = input.SolidTriangles.size() / 9;
  // The page is counted twice: the stream's buffer and the copy taken from it are both alive while
  // the file is written. A check adds its own share.
  plan.Bytes = LatticeMemory::Plus(
      LatticeMemory::Times(LatticeCheck::ViewPageBytes(plan.Nodes, plan.Beams, plan.SolidTriangles),
                           2),
      profile ? LatticeCheck::CheckBytes(plan.Nodes, plan.Beams) : 0);
  LatticeMemory::Require(plan.Bytes,
                         "drawing " +
                             (options.Input.empty() ? std::string("the lattice") : options.Input));
  // Declared outside the branch because input.Check points into it and the page writer reads it
  // later.
  std::optional<LatticeCheck::CheckResult> result;
  if (profile) {
    LatticeCheck::CheckOptions check;
    // Without a given direction the check keeps the default of its options.
    if (!options.BuildDirection.empty()) {
      check.BuildDirection = {options.BuildDirection[0], options.BuildDirection[1],
                              options.BuildDirection[2]};
    }
    // The stage lives until the end of this block, so checking is over before the drawing stage
    // opens.
    JobStage stage(progress, "checking");
    result = LatticeCheck::CheckLattice(lattice, *profile, check, progress);
    input.Check = &*result;
    report.Checked = true;
    report.ProfileName = profile->Name;
    report.Passed = result->Passed();
  }
  if (!options.Title.empty()) {
    input.Title = options.Title;
  } else {
    // Only the file name is used, without directories: "/parts/cube.zms" checked with a profile
    // named P is titled "cube.zms checked against P". A title given in the options is taken as it
    // stands.
    input.Title = options.Input.empty() ? std::string("lattice")
                                        : std::filesystem::path(options.Input).filename().string();
    if (profile) {
      input.Title += " checked against " + profile->Name;
    }
  }
  JobStage stage(progress, "drawing " + options.Output);
  std::ostringstream page;
  LatticeCheck::WriteViewPage(lattice, input, page);
  // Placed before the write, so that if it throws, the output file has not been touched.
  stage.Check();
  const std::string bytes = page.str();
  OutputFile::WriteBytes(options.Output, bytes.data(), bytes.size());
  report.Nodes = plan.Nodes;
  report.Beams = plan.Beams;
  report.SolidTriangles = plan.SolidTriangles;
  return report;
}

ViewReport RunView(const ViewOptions& options, LatticeProgress::Interrupter& progress) {
  // ViewLattice checks the options again, but doing it here refuses bad ones before a possibly
  // large lattice is loaded.
  CheckOptions(options);
  PathNames::RefuseOutputOverInput(options.Output,
                                   {options.Input, options.CheckProfile, options.Solid});
  LoadedLattice loaded = LoadLattice(options.Input, progress);
  ViewReport report = ViewLattice(*loaded.Lattice, options, progress);
  // Loading came first, so its warnings go ahead of those from the solid.
  report.Warnings.insert(report.Warnings.begin(), loaded.Warnings.begin(), loaded.Warnings.end());
  return report;
}

} // namespace LatticeJobs
