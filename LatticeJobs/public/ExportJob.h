// The export job: a lattice written as a 3MF beam lattice, a legacy VTK unstructured grid or an
// SVG picture (its beams coloured by a printer profile's findings where one is given), each
// checked against what the format holds before any output exists.
#ifndef LATTICEJOBS_EXPORTJOB_H
#define LATTICEJOBS_EXPORTJOB_H

#include "LatticeJobsExport.h"
#include "LatticeSvgWriter.h"

#include "Interrupter.h"
#include "LatticeNBModel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace LatticeJobs {

// The formats the export writes.
enum class ExportFormat { ThreeMf, Vtk, Svg };

struct ExportOptions {
  // The lattice file RunExport reads (.zms or .3mf).
  std::string Input;
  // The file to write.
  std::string Output;
  // "3mf", "vtk" or "svg", in any case; empty: the one Output's extension names.
  std::string Format;
  // The SVG picture's width in pixels (NarrowestWidth to WidestWidth) and view direction in
  // degrees (azimuth -360 to 360 around z from +x towards +y, elevation -90 to 90).
  int PictureWidth = LatticeSvgWriter::DefaultWidth;
  double Azimuth = LatticeSvgWriter::IsometricAzimuth;
  double Elevation = LatticeSvgWriter::IsometricElevation;
  // The lattice's name in the picture's caption; empty: Input, or "lattice" without one.
  std::string Name;
  // SVG only: a printer profile (JSON) whose findings the picture shows; empty for none.
  std::string CheckProfile;
  // With CheckProfile, empty or x, y, z: the direction layers stack in, replacing the
  // profile's.
  std::vector<double> BuildDirection;
};

// What the export will write and the memory it takes beside the lattice.
struct ExportPlan {
  ExportFormat Format = ExportFormat::ThreeMf;
  std::uint64_t Nodes = 0;
  std::uint64_t Beams = 0;
  // The picture's depth order and, with a check, the check's findings; 3MF and VTK are
  // streamed onto the file.
  std::uint64_t Bytes = 0;
};

struct ExportReport {
  std::string Output;
  ExportFormat Format = ExportFormat::ThreeMf;
  // Nodes and beams written (3MF: the beams without LeftOutBeams).
  std::uint64_t Nodes = 0;
  std::uint64_t Beams = 0;
  // 3MF: beams with both ends at one node, which 3MF cannot hold, left out.
  std::uint64_t LeftOutBeams = 0;
  // With a check: the profile's name, whether the lattice passes, and the beams drawn in a
  // rule's colour.
  bool Checked = false;
  std::string ProfileName;
  bool Passed = false;
  std::uint64_t FlaggedBeams = 0;
  // Lines for the host to warn with: what loading the file refused, and the beams left out.
  std::vector<std::string> Warnings;
};

// The format options choose: Format when given, else Output's extension. Throws JobError when
// neither names 3mf, vtk or svg.
LATTICEJOBS_API ExportFormat ExportFormatOf(const ExportOptions& options);

// The format's name in lower case: "3mf", "vtk", "svg".
LATTICEJOBS_API const char* ExportFormatName(ExportFormat format);

// Checks the options (the format, the picture's size and view, a check only for a picture, a
// build direction only with a check) and plans writing lattice. Throws JobError.
LATTICEJOBS_API ExportPlan PlanExport(const LatticeNBModel& lattice, const ExportOptions& options);

// Writes lattice to Output (Input is not read) through a temporary file renamed into place:
// an interruption or failure leaves no file and an older one untouched. Throws JobError for bad
// options or a lattice the format cannot hold, LatticeMemory::InsufficientMemory when the plan
// does not fit the budget, the check library's error for a profile it cannot read. Progress:
// the stages "checking" (with a profile) and "writing OUTPUT" or "drawing OUTPUT".
LATTICEJOBS_API ExportReport ExportLattice(const LatticeNBModel& lattice,
                                           const ExportOptions& options,
                                           LatticeProgress::Interrupter& progress);

// Checks the options, loads Input (LoadLattice) and exports it.
LATTICEJOBS_API ExportReport RunExport(const ExportOptions& options,
                                       LatticeProgress::Interrupter& progress);

} // namespace LatticeJobs

#endif
