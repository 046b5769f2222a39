#include "LatticeCommands.h"

#include "AtomicOutputFile.h"
#include "AvailableMemory.h"
#include "CheckRule.h"
#include "DesignSummary.h"
#include "FileNames.h"
#include "InfoJob.h"
#include "LatticeChecker.h"
#include "LatticeFile.h"
#include "LatticeFormatCheck.h"
#include "LatticeNBModel.h"
#include "LatticePatternNBModel.h"
#include "LatticeSummary.h"
#include "LatticeSvgWriter.h"
#include "LatticeVtkWriter.h"
#include "NumberText.h"
#include "OutputText.h"
#include "PrinterProfile.h"
#include "ProgressReporter.h"
#include "StageProgress.h"
#include "ThreeMfReader.h"
#include "ThreeMfWriter.h"
#include "ToolError.h"
#include "UnitCell.h"

#include "Interrupter.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <vector>

namespace {

// Writes a text file through a stream, beside its name first.
template <class WriteContents>
void WriteTextFile(const std::string& path, WriteContents writeContents) {
  AtomicOutputFile output(path);
  {
    std::ofstream file(output.TemporaryPath(), std::ios::binary | std::ios::trunc);
    if (!file) {
      throw ToolError("cannot write " + path + ": " + std::strerror(errno));
    }
    writeContents(file);
    file.flush();
    if (!file) {
      throw ToolError("cannot write " + path + ": " + std::strerror(errno));
    }
  }
  output.Commit();
}

std::string ViewText(const LatticeSvgWriter::Settings& svg) {
  const LatticeSvgWriter::Settings isometric;
  if (svg.Azimuth == isometric.Azimuth && svg.Elevation == isometric.Elevation) {
    return "isometric view";
  }
  return "view from azimuth " + NumberText::Shortest(svg.Azimuth) + " deg, elevation " +
         NumberText::Shortest(svg.Elevation) + " deg";
}

std::vector<std::string> CaptionOf(const LatticeSummary& summary, const std::string& source,
                                   const std::string& view) {
  const LatticeSummary::Figures& figures = summary.Lattice();
  std::vector<std::string> caption;
  std::string first = source + ": " + summary.Kind() + " lattice, " +
                      LatticeSummary::Counted(figures.Nodes, "node") + ", " +
                      LatticeSummary::Counted(figures.Beams, "beam") + ", " +
                      LatticeSummary::Counted(figures.Parts, "connected part");
  caption.push_back(first);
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
void MarkFindings(const LatticeNBModel& lattice, const LatticeCommands::PictureCheck& check,
                  const std::string& input, LatticeSvgWriter::Settings& settings) {
  const LatticeCheck::PrinterProfile profile = LatticeCheck::ProfileFromFile(check.Profile);
  LatticeMemory::Require(LatticeCheck::CheckBytes(lattice.NumNodes(), lattice.NumBeams()),
                         "checking " + input);
  LatticeCheck::CheckOptions options;
  if (check.BuildDirection.size() == 3) {
    options.BuildDirection = {check.BuildDirection[0], check.BuildDirection[1],
                              check.BuildDirection[2]};
  }
  LatticeProgress::Interrupter progress;
  const LatticeCheck::CheckResult result =
      LatticeCheck::CheckLattice(lattice, profile, options, progress);

  settings.LegendTitle =
      "checked against " + profile.Name + ": " + (result.Passed() ? "passes" : "fails");
  const auto markOf = [](std::uint8_t flags, bool nodes) -> std::uint8_t {
    for (std::size_t line = 0; line < std::size(LatticeCheck::LegendOrder); ++line) {
      const LatticeCheck::CheckRule rule = LatticeCheck::LegendOrder[line];
      if (nodes && rule == LatticeCheck::CheckRule::Floating) {
        continue;
      }
      if ((flags & LatticeCheck::FlagOf(rule)) != 0) {
        return static_cast<std::uint8_t>(line + 1);
      }
    }
    return 0;
  };
  for (const LatticeCheck::CheckRule rule : LatticeCheck::LegendOrder) {
    const std::uint64_t count = result.Counts[static_cast<std::size_t>(rule)];
    const char* unit = rule == LatticeCheck::CheckRule::Floating      ? "part"
                       : rule == LatticeCheck::CheckRule::Unsupported ? "node"
                       : rule == LatticeCheck::CheckRule::Blob        ? "node"
                                                                      : "beam";
    settings.Marks.push_back({LatticeCheck::RuleColour(rule),
                              std::string(LatticeCheck::RuleName(rule)) + ": " +
                                  LatticeSummary::Counted(static_cast<long long>(count), unit)});
  }
  settings.BeamMarks.reserve(result.BeamFlags.size());
  for (const std::uint8_t flags : result.BeamFlags) {
    settings.BeamMarks.push_back(markOf(flags, false));
  }
  settings.NodeMarks.reserve(result.NodeFlags.size());
  for (const std::uint8_t flags : result.NodeFlags) {
    settings.NodeMarks.push_back(markOf(flags, true));
  }
}

} // namespace

void LatticeCommands::Info(const std::string& input, bool json, std::ostream& out) {
  StageProgress progress("lattice info");
  LatticeJobs::InfoOptions options;
  options.Input = input;
  LatticeJobs::InfoResult info = LatticeJobs::RunInfo(options, progress);
  LatticeFile::Warn(info.Report.Warnings);
  LatticeSummary summary = LatticeSummary::Of(*info.Lattice);
  summary.SetRefusedBeams(info.Report.UnknownNodeBeams, info.Report.RepeatedPairBeams);
  if (json) {
    nlohmann::ordered_json document;
    // A file name need not be UTF-8; JSON text must be.
    document["file"] = OutputText::ValidUtf8(input);
    document.update(summary.ToJson());
    document["measures"] = DesignSummary::ToJson(info.Report.Measures);
    out << document.dump(2) << '\n';
  } else {
    summary.Print(out, input);
    DesignSummary::Print(info.Report.Measures, out);
  }
}

LatticeCommands::ExportFormat LatticeCommands::FormatOf(const std::string& output,
                                                        const std::string& format) {
  const std::string name =
      format.empty() ? FileNames::LoweredExtension(output) : FileNames::Lowered(format);
  if (name == "3mf") {
    return ExportFormat::ThreeMf;
  }
  if (name == "vtk") {
    return ExportFormat::Vtk;
  }
  if (name == "svg") {
    return ExportFormat::Svg;
  }
  if (format.empty()) {
    throw ToolError("cannot tell the format of " + output +
                    " from its extension: use .3mf, .vtk or .svg, or --format");
  }
  throw ToolError("unknown format '" + format + "': use 3mf, vtk or svg");
}

void LatticeCommands::Export(const std::string& input, const std::string& output,
                             const std::string& format, const LatticeSvgWriter::Settings& svg,
                             const PictureCheck& check, std::ostream& out) {
  const ExportFormat chosen = FormatOf(output, format);
  if (!check.BuildDirection.empty() && check.Profile.empty()) {
    throw ToolError("--build-direction needs --check");
  }
  if (!check.Profile.empty() && chosen != ExportFormat::Svg) {
    throw ToolError("--check draws its findings in an SVG picture: use .svg or --format svg");
  }
  FileNames::RefuseOutputOverInput(output, {input});
  const std::unique_ptr<LatticeNBModel> lattice = LatticeFile::Load(input);
  // Checked before any output exists (the 3MF writer checks its own).
  if (chosen == ExportFormat::Vtk) {
    LatticeFormatCheck::Check(*lattice, LatticeFormatCheck::Vtk, output);
  } else if (chosen == ExportFormat::Svg) {
    LatticeFormatCheck::Check(*lattice, LatticeFormatCheck::Svg, output);
  }
  const std::uint64_t work = std::uint64_t{lattice->NumNodes()} + lattice->NumBeams();
  switch (chosen) {
  case ExportFormat::ThreeMf: {
    LatticeFormatCheck::Check(*lattice, LatticeFormatCheck::ThreeMf, output);
    std::uint64_t leftOut = 0;
    ProgressReporter writing("writing " + output, 0, lattice->NumBeams() >= 1000000);
    WriteTextFile(output, [&](std::ostream& file) {
      LatticeProgress::Interrupter quiet;
      leftOut = LatticeThreeMf::WriteLattice(*lattice, file, quiet).LeftOutBeams;
    });
    writing.Finish();
    out << "wrote " << output << ": 3MF beam lattice, " << lattice->NumNodes() << " vertices, "
        << lattice->NumBeams() - leftOut << " beams\n";
    if (leftOut > 0) {
      std::cerr << "lattice: warning: " << leftOut
                << " beams with both ends at one node were left out (3MF cannot hold them)\n";
    }
    break;
  }
  case ExportFormat::Vtk: {
    ProgressReporter progress("writing " + output, work);
    WriteTextFile(output,
                  [&](std::ostream& file) { LatticeVtkWriter::Write(*lattice, file, progress); });
    progress.Finish();
    out << "wrote " << output << ": VTK unstructured grid, " << lattice->NumNodes() << " points, "
        << lattice->NumBeams() << " line cells\n";
    break;
  }
  case ExportFormat::Svg: {
    LatticeSvgWriter::Settings settings = svg;
    settings.Caption = CaptionOf(LatticeSummary::Of(*lattice), input, ViewText(svg));
    if (!check.Profile.empty()) {
      MarkFindings(*lattice, check, input, settings);
    }
    ProgressReporter progress("drawing " + output, lattice->NumBeams());
    WriteTextFile(output, [&](std::ostream& file) {
      LatticeSvgWriter::Write(*lattice, settings, file, progress);
    });
    progress.Finish();
    out << "wrote " << output << ": SVG picture of " << lattice->NumBeams() << " beams";
    if (!check.Profile.empty()) {
      const std::size_t marked = static_cast<std::size_t>(
          std::count_if(settings.BeamMarks.begin(), settings.BeamMarks.end(),
                        [](std::uint8_t m) { return m != 0; }));
      out << ", " << marked << " of them flagged";
    }
    out << '\n';
    break;
  }
  }
}

void LatticeCommands::Import(const std::string& input, const std::string& output,
                             std::ostream& out) {
  FileNames::RefuseOutputOverInput(output, {input});
  FileNames::RefuseOtherFormat(output);
  LatticeProgress::Interrupter quiet;
  LatticeThreeMf::LatticeRead read =
      LatticeThreeMf::ReadLattice(input, quiet, [](const std::string& warning) {
        std::cerr << "lattice: warning: " << warning << '\n';
      });
  const LatticeThreeMf::LatticeReadReport& report = read.Report;
  const std::unique_ptr<LatticeNBModel> lattice = std::move(read.Lattice);
  const std::string warning = "lattice: warning: " + input + ": ";
  if (report.UnplacedMeshes > 0) {
    std::cerr << warning << report.UnplacedMeshes
              << " mesh objects with beams are not placed by the build and were left out\n";
  }
  if (report.ReplacedRadii > 0) {
    std::cerr << warning << report.ReplacedRadii
              << " beam radii are NaN, negative or at least a billion and were read as the "
                 "lattice's radius\n";
  }
  if (report.ZeroRadii > 0) {
    std::cerr << warning << report.ZeroRadii << " beam radii are zero\n";
  }
  if (report.NonFiniteNodes > 0) {
    std::cerr << warning << report.NonFiniteNodes
              << " nodes have coordinates that are not finite\n";
  }
  if (report.DuplicateBeams > 0) {
    std::cerr << warning << report.DuplicateBeams
              << " beams repeat a pair of nodes already joined and were dropped\n";
  }
  LatticeFile::Save(*lattice, output);
  out << "wrote " << output << ": plain lattice of " << lattice->NumNodes() << " nodes and "
      << lattice->NumBeams() << " beams from " << report.Meshes
      << (report.Meshes == 1 ? " mesh object\n" : " mesh objects\n");
}
