#include "LatticeCommands.h"

#include "AtomicOutputFile.h"
#include "DesignSummary.h"
#include "Lattice3mfExporter.h"
#include "Lattice3mfImporter.h"
#include "LatticeFile.h"
#include "LatticeNBModel.h"
#include "LatticePatternNBModel.h"
#include "LatticeSummary.h"
#include "LatticeSvgWriter.h"
#include "LatticeVtkWriter.h"
#include "NumberText.h"
#include "ProgressReporter.h"
#include "ToolError.h"
#include "UnitCell.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <vector>

namespace {

std::string Lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string ExtensionOf(const std::string& path) {
  const std::string::size_type slash = path.find_last_of('/');
  const std::string::size_type dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return std::string();
  }
  return Lowered(path.substr(dot + 1));
}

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
  if (figures.HasRadii) {
    caption.push_back("box " + LatticeSummary::PointText(figures.BoxMin) + " to " +
                      LatticeSummary::PointText(figures.BoxMax));
    caption.push_back("radius " + NumberText::Shortest(figures.MinRadius) + " to " +
                      NumberText::Shortest(figures.MaxRadius) + ", " + view);
  } else {
    caption.push_back("no beams, " + view);
  }
  return caption;
}

} // namespace

void LatticeCommands::Generate(const GeneratorSettings& settings, const std::string& output,
                               std::ostream& out) {
  const std::unique_ptr<LatticeNBModel> lattice = LatticeGenerator::Generate(settings);
  LatticeFile::Save(*lattice, output);
  out << "wrote " << output << ": " << settings.Cells[0] << " x " << settings.Cells[1] << " x "
      << settings.Cells[2] << " " << LatticeGenerator::CellOf(settings).Name()
      << (settings.Stamp ? " cells stamped, " : " cells joined, ") << lattice->NumNodes()
      << " nodes, " << lattice->NumBeams() << " beams\n";
}

void LatticeCommands::Info(const std::string& input, bool json, std::ostream& out) {
  const std::unique_ptr<LatticeNBModel> lattice = LatticeFile::Load(input);
  ProgressReporter progress("counting connected parts", 0, lattice->NumBeams() >= 1000000);
  const LatticeSummary summary = LatticeSummary::Of(*lattice);
  progress.Finish();
  if (json) {
    nlohmann::ordered_json document;
    document["file"] = input;
    document.update(summary.ToJson());
    document["measures"] = DesignSummary::ToJson(*lattice);
    out << document.dump(2) << '\n';
  } else {
    summary.Print(out, input);
    DesignSummary::Print(*lattice, out);
  }
}

LatticeCommands::ExportFormat LatticeCommands::FormatOf(const std::string& output,
                                                        const std::string& format) {
  const std::string name = format.empty() ? ExtensionOf(output) : Lowered(format);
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
                             std::ostream& out) {
  const ExportFormat chosen = FormatOf(output, format);
  const std::unique_ptr<LatticeNBModel> lattice = LatticeFile::Load(input);
  const std::uint64_t work = std::uint64_t{lattice->NumNodes()} + lattice->NumBeams();
  switch (chosen) {
  case ExportFormat::ThreeMf: {
    const std::uint32_t leftOut = Lattice3mfExporter::Write(*lattice, output);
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
    out << "wrote " << output << ": VTK polydata, " << lattice->NumNodes() << " points, "
        << lattice->NumBeams() << " lines\n";
    break;
  }
  case ExportFormat::Svg: {
    LatticeSvgWriter::Settings settings = svg;
    settings.Caption = CaptionOf(LatticeSummary::Of(*lattice), input, ViewText(svg));
    ProgressReporter progress("drawing " + output, lattice->NumBeams());
    WriteTextFile(output, [&](std::ostream& file) {
      LatticeSvgWriter::Write(*lattice, settings, file, progress);
    });
    progress.Finish();
    out << "wrote " << output << ": SVG picture of " << lattice->NumBeams() << " beams\n";
    break;
  }
  }
}

void LatticeCommands::Import(const std::string& input, const std::string& output,
                             std::ostream& out) {
  Lattice3mfImporter::Report report;
  const std::unique_ptr<LatticeNBModel> lattice = Lattice3mfImporter::Read(input, report);
  if (report.DuplicateBeams > 0) {
    std::cerr << "lattice: warning: " << input << ": " << report.DuplicateBeams
              << " beams repeat a pair of nodes already joined and were dropped\n";
  }
  LatticeFile::Save(*lattice, output);
  out << "wrote " << output << ": plain lattice of " << lattice->NumNodes() << " nodes and "
      << lattice->NumBeams() << " beams from " << report.Meshes
      << (report.Meshes == 1 ? " mesh object\n" : " mesh objects\n");
}
