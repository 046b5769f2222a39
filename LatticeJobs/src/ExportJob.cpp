/*
 * Writes a lattice as 3MF, VTK or an SVG picture, the picture optionally coloured by the findings
 * of a printer check. ExportLattice gets format and memory need from PlanExport, which runs the
 * option checks, and then branches by format. For a checked picture, MarkFindings runs the checker
 * and fills the marks and legend in the settings that the SVG writer then draws from. RunExport
 * adds loading the input, and checks the options beforehand so that bad ones fail before the file
 * is read.
 */
#include "ExportJob.h"

#include "AvailableMemory.h"
#include "CheckRule.h"
#include "ImportJob.h"
#include "JobError.h"
#include "JobStage.h"
#include "LatticeChecker.h"
#include "LatticeFigures.h"
#include "LatticeFileJob.h"
#include "LatticeFormatCheck.h"
#include "LatticeVtkWriter.h"
#include "MemoryCosts.h"
#include "NumberText.h"
#include "OutputStreamFile.h"
#include "PathNames.h"
#include "PrinterProfile.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

namespace {

using LatticeJobs::ExportFormat;
using LatticeJobs::ExportOptions;
using LatticeJobs::JobError;

// The picture's bytes beside the lattice: per node its screen point, depth and a flag; per beam
// its place in the depth order and its half width.
constexpr std::uint64_t PictureBytesPerNode = 2 * 8 + 8 + 1;
// Together 25 bytes per node and 56 per beam: 1000 nodes and 3000 beams take 25000 + 168000 =
// 193000 bytes.
constexpr std::uint64_t PictureBytesPerBeam = 48 + 8;

// Checks the options that need no lattice and returns the format they choose.
ExportFormat CheckOptions(const ExportOptions& options) {
  // Found first, since it throws for an unknown format and the check on the profile below depends
  // on it.
  const ExportFormat format = LatticeJobs::ExportFormatOf(options);
  if (options.PictureWidth < LatticeSvgWriter::NarrowestWidth ||
      options.PictureWidth > LatticeSvgWriter::WidestWidth) {
    throw JobError("the picture's width is " + std::to_string(options.PictureWidth) +
                   " pixels: give " + std::to_string(LatticeSvgWriter::NarrowestWidth) + " to " +
                   std::to_string(LatticeSvgWriter::WidestWidth));
  }
  // Written as a negated comparison so that NaN is refused too: every comparison with NaN is
  // false. The elevation is tested the same way.
  if (!(std::fabs(options.Azimuth) <= 360.0)) {
    throw JobError("the azimuth is " + NumberText::Shortest(options.Azimuth) +
                   " degrees: give -360 to 360");
  }
  if (!(std::fabs(options.Elevation) <= 90.0)) {
    throw JobError("the elevation is " + NumberText::Shortest(options.Elevation) +
                   " degrees: give -90 to 90");
  }
  // Has to come before the test of its three numbers, so that a direction without a profile gets
  // the message that names what is missing.
  if (!options.BuildDirection.empty() && options.CheckProfile.empty()) {
    throw JobError("a build direction is for a check: give a printer profile with it");
  }
  if (!options.BuildDirection.empty() &&
      (options.BuildDirection.size() != 3 ||
       !std::all_of(options.BuildDirection.begin(), options.BuildDirection.end(),
                    [](double value) { return std::isfinite(value); }))) {
    throw JobError("the build direction is three finite numbers x, y, z");
  }
  // The other formats have no place for the findings here, so a profile with them is refused
  // rather than ignored.
  if (!options.CheckProfile.empty() && format != ExportFormat::Svg) {
    throw JobError("a check's findings are drawn in an SVG picture: export as svg");
  }
  return format;
}

std::string ViewText(const ExportOptions& options) {
  // An exact comparison: only the isometric constants themselves get the short name, and angles
  // close to them are written out in degrees.
  if (options.Azimuth == LatticeSvgWriter::IsometricAzimuth &&
      options.Elevation == LatticeSvgWriter::IsometricElevation) {
    return "isometric view";
  }
  return "view from azimuth " + NumberText::Shortest(options.Azimuth) + " deg, elevation " +
         NumberText::Shortest(options.Elevation) + " deg";
}

// The caption: what the lattice is, its box and radii, and the view.
std::vector<std::string> CaptionOf(const LatticeNBModel& lattice, const ExportOptions& options) {
  const LatticeJobs::LatticeFigures figures = LatticeJobs::FiguresOf(lattice);
  // The given name wins, then the input path; the plain word serves a lattice from memory that has
  // neither.
  const std::string name = !options.Name.empty()    ? options.Name
                           : !options.Input.empty() ? options.Input
                                                    : "lattice";
  const std::string view = ViewText(options);
  std::vector<std::string> caption;
  caption.push_back(name + ": " + LatticeJobs::KindOf(lattice) + " lattice, " +
                    LatticeJobs::Counted(figures.Nodes, "node") + ", " +
                    LatticeJobs::Counted(figures.Beams, "beam") + ", " +
                    LatticeJobs::Counted(figures.Parts, "connected part"));
  // Without a box there are no radii to show either, so the caption has two lines instead of three
  // and the view moves to the second.
  if (figures.HasBox) {
    const auto point = [](const double(&p)[3]) {
      return "(" + NumberText::ForPicture(p[0]) + ", " + NumberText::ForPicture(p[1]) + ", " +
             NumberText::ForPicture(p[2]) + ")";
    };
    caption.push_back("box " + point(figures.BoxMin) + " to " + point(figures.BoxMax));
    caption.push_back("radius " + NumberText::ForPicture(figures.MinRadius) + " to " +
                      NumberText::ForPicture(figures.MaxRadius) + ", " + view);
  } else {
    caption.push_back("no beams, " + view);
  }
  return caption;
}

// Checks the lattice and sets the picture's marks from what it finds: each beam in the colour of
// the first rule it breaks in the legend's order, each node ringed in that of the first node rule
// it breaks (a floating part shows through its beams), and one legend line per rule.
void MarkFindings(const LatticeNBModel& lattice, const LatticeCheck::PrinterProfile& profile,
                  const ExportOptions& options, LatticeSvgWriter::Settings& settings,
                  LatticeJobs::ExportReport& report, LatticeProgress::Interrupter& progress) {
  LatticeCheck::CheckOptions check;
  // An empty direction leaves the checker's default. Other sizes do not get here, because
  // CheckOptions accepts only none or three numbers.
  if (options.BuildDirection.size() == 3) {
    check.BuildDirection = {options.BuildDirection[0], options.BuildDirection[1],
                            options.BuildDirection[2]};
  }
  LatticeCheck::CheckResult result;
  {
    LatticeJobs::JobStage stage(progress, "checking");
    result = LatticeCheck::CheckLattice(lattice, profile, check, progress);
  }
  report.Checked = true;
  report.ProfileName = profile.Name;
  report.Passed = result.Passed();

  settings.LegendTitle =
      "checked against " + profile.Name + ": " + (result.Passed() ? "passes" : "fails");
  // Turns a set of flags into one mark: 0 for none, otherwise the place of the first broken rule
  // in the legend, counted from 1. Flags for the second and fourth legend rules give 2.
  const auto markOf = [](std::uint8_t flags, bool nodes) -> std::uint8_t {
    for (std::size_t line = 0; line < std::size(LatticeCheck::LegendOrder); ++line) {
      const LatticeCheck::CheckRule rule = LatticeCheck::LegendOrder[line];
      // A node that breaks no rule but this one gets 0, so it has no ring.
      if (nodes && rule == LatticeCheck::CheckRule::Floating) {
        continue;
      }
      if ((flags & LatticeCheck::FlagOf(rule)) != 0) {
        return static_cast<std::uint8_t>(line + 1);
      }
    }
    return 0;
  };
  // Filled in the same order that markOf searches, so mark n belongs to entry n - 1 of
  // settings.Marks. Changing one loop without the other would give beams the wrong colour.
  for (const LatticeCheck::CheckRule rule : LatticeCheck::LegendOrder) {
    // Counts is indexed by the rule's own value, not by its line in the legend.
    const std::uint64_t count = result.Counts[static_cast<std::size_t>(rule)];
    const char* unit = rule == LatticeCheck::CheckRule::Floating      ? "part"
                       : rule == LatticeCheck::CheckRule::Unsupported ? "node"
                       : rule == LatticeCheck::CheckRule::Blob        ? "node"
                                                                      : "beam";
    // Added even when the count is zero, since leaving a line out would shift the marks after it.
    settings.Marks.push_back({LatticeCheck::RuleColour(rule),
                              std::string(LatticeCheck::RuleName(rule)) + ": " +
                                  LatticeJobs::Counted(static_cast<long long>(count), unit)});
  }
  // One mark per entry of the flags and in their order, so the index of a beam or node stays the
  // same.
  settings.BeamMarks.reserve(result.BeamFlags.size());
  for (const std::uint8_t flags : result.BeamFlags) {
    settings.BeamMarks.push_back(markOf(flags, false));
  }
  settings.NodeMarks.reserve(result.NodeFlags.size());
  for (const std::uint8_t flags : result.NodeFlags) {
    settings.NodeMarks.push_back(markOf(flags, true));
  }
  // Counts beams, not findings: a beam that breaks two rules has one mark and is counted once.
  report.FlaggedBeams =
      static_cast<std::uint64_t>(std::count_if(settings.BeamMarks.begin(), settings.BeamMarks.end(),
                                               [](std::uint8_t mark) { return mark != 0; }));
}

} // namespace

namespace LatticeJobs {

// A given format wins over the extension, so picture.txt with format SVG is a picture. Both are
// lowered before comparing, and both are expected without a dot.
ExportFormat ExportFormatOf(const ExportOptions& options) {
  const std::string name = options.Format.empty() ? PathNames::LoweredExtension(options.Output)
                                                  : PathNames::Lowered(options.Format);
  if (name == "3mf") {
    return ExportFormat::ThreeMf;
  }
  if (name == "vtk") {
    return ExportFormat::Vtk;
  }
  if (name == "svg") {
    return ExportFormat::Svg;
  }
  // Two messages for one failure: the first says that the extension did not help, the second
  // repeats the format the user typed.
  if (options.Format.empty()) {
    throw JobError("cannot tell the format of " + options.Output +
                   " from its extension: use .3mf, .vtk or .svg, or --format");
  }
  throw JobError("unknown format '" + options.Format + "': use 3mf, vtk or svg");
}

const char* ExportFormatName(ExportFormat format) {
  switch (format) {
  case ExportFormat::ThreeMf:
    return "3mf";
  case ExportFormat::Vtk:
    return "vtk";
  case ExportFormat::Svg:
    return "svg";
  }
  // Reached only for a value outside the enum, as each enumerator returns above.
  return "";
}

// Works out what an export would take without writing anything, and throws for the same bad
// options as the export itself. Only a picture gets a byte figure worked out here; for the other
// formats Bytes keeps its initial value.
ExportPlan PlanExport(const LatticeNBModel& lattice, const ExportOptions& options) {
  ExportPlan plan;
  plan.Format = CheckOptions(options);
  plan.Nodes = lattice.NumNodes();
  plan.Beams = lattice.NumBeams();
  if (plan.Format == ExportFormat::Svg) {
    plan.Bytes = LatticeMemory::Plus(LatticeMemory::Times(plan.Nodes, PictureBytesPerNode),
                                     LatticeMemory::Times(plan.Beams, PictureBytesPerBeam));
    if (!options.CheckProfile.empty()) {
      // The findings, and a mark per node and beam drawn from them.
      plan.Bytes = LatticeMemory::Plus(
          plan.Bytes, LatticeMemory::Plus(LatticeCheck::CheckBytes(plan.Nodes, plan.Beams),
                                          plan.Nodes + plan.Beams));
    }
  }
  return plan;
}

// Plans first, so a caller that comes here directly gets the option checks as well. Nodes and
// Beams start as the lattice's own counts.
ExportReport ExportLattice(const LatticeNBModel& lattice, const ExportOptions& options,
                           LatticeProgress::Interrupter& progress) {
  const ExportPlan plan = PlanExport(lattice, options);
  ExportReport report;
  report.Output = options.Output;
  report.Format = plan.Format;
  report.Nodes = plan.Nodes;
  report.Beams = plan.Beams;
  switch (plan.Format) {
  case ExportFormat::ThreeMf: {
    report.LeftOutBeams = WriteThreeMfLattice(lattice, options.Output, progress);
    // From here on Beams is the number written: 100 beams with 3 left out are reported as 97.
    report.Beams -= report.LeftOutBeams;
    if (report.LeftOutBeams > 0) {
      report.Warnings.push_back(std::to_string(report.LeftOutBeams) +
                                " beams with both ends at one node were left out (3MF cannot "
                                "hold them)");
    }
    break;
  }
  case ExportFormat::Vtk: {
    // Comes before the stream is opened, so a lattice that does not suit the format is refused
    // before the output is touched.
    LatticeFormatCheck::Check(lattice, LatticeFormatCheck::Vtk, options.Output);
    JobStage stage(progress, "writing " + options.Output);
    WriteThroughStream(options.Output, progress, [&](std::ostream& file) {
      LatticeVtkWriter::Write(lattice, file, progress);
    });
    break;
  }
  case ExportFormat::Svg: {
    LatticeFormatCheck::Check(lattice, LatticeFormatCheck::Svg, options.Output);
    // Read before the budget is asked, so that a missing profile is named first.
    const bool checked = !options.CheckProfile.empty();
    std::optional<LatticeCheck::PrinterProfile> profile;
    if (checked) {
      profile = LatticeCheck::ProfileFromFile(options.CheckProfile);
    }
    // The figure includes the check when a profile is given, so this one request covers both
    // checking and drawing.
    LatticeMemory::Require(plan.Bytes, "drawing " + options.Output);
    LatticeSvgWriter::Settings settings;
    settings.Width = options.PictureWidth;
    settings.Azimuth = options.Azimuth;
    settings.Elevation = options.Elevation;
    settings.Caption = CaptionOf(lattice, options);
    // Must run before the drawing below, which reads the marks and the legend from settings.
    if (checked) {
      MarkFindings(lattice, *profile, options, settings, report, progress);
    }
    // Opened after the check, which has a stage of its own, so the two follow each other.
    JobStage stage(progress, "drawing " + options.Output);
    WriteThroughStream(options.Output, progress, [&](std::ostream& file) {
      LatticeSvgWriter::Write(lattice, settings, file, progress);
    });
    break;
  }
  }
  return report;
}

ExportReport RunExport(const ExportOptions& options, LatticeProgress::Interrupter& progress) {
  // The returned format is not needed here; ExportLattice finds it again through its plan.
  CheckOptions(options);
  PathNames::RefuseOutputOverInput(options.Output, {options.Input});
  LoadedLattice loaded = LoadLattice(options.Input, progress);
  ExportReport report = ExportLattice(*loaded.Lattice, options, progress);
  // Loading warnings go in front of those of the export, in the order the steps ran.
  report.Warnings.insert(report.Warnings.begin(), loaded.Warnings.begin(), loaded.Warnings.end());
  return report;
}

} // namespace LatticeJobs
