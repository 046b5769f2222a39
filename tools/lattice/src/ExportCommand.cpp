/*
 * Binds the export options directly to the job's option struct, then runs the job and words its
 * result. Parsing fills Options through references taken in the constructor, so the object must
 * stay where it was built until parsing is over, and Run comes after that. Run settles the format,
 * refuses options that do not fit it, and only then starts the job.
 */
#include "ExportCommand.h"

#include "LatticeFile.h"
#include "OptionChecks.h"
#include "StageProgress.h"
#include "ToolError.h"

#include <sstream>

namespace {

// The formats export writes: the export job's, and the deck job's where it is built.
#if defined(LATTICE_TOOL_HAS_MECHANICS)
const std::vector<std::string> Formats = {"3mf", "vtk", "svg", "inp"};
const char* const FormatNames = "3MF, VTK, SVG or a CalculiX deck";
const char* const Extensions = ".3mf, .vtk, .svg or .inp";
#else
// The list feeds both the help text and the --format check, so in this build "inp" is refused
// while the command line is parsed.
const std::vector<std::string> Formats = {"3mf", "vtk", "svg"};
const char* const FormatNames = "3MF, VTK or SVG";
const char* const Extensions = ".3mf, .vtk or .svg";
#endif

} // namespace

ExportCommand::ExportCommand(CLI::App& app) {
  Command =
      app.add_subcommand("export", std::string("Write a lattice file as ") + FormatNames + ".");
  Command->add_option("file", Options.Input, "Lattice file to read")->required();
  Command
      ->add_option("-o,--output", Options.Output, std::string("File to write (") + Extensions + ")")
      ->required();
  // The check ignores case but does not rewrite the value: "SVG" passes and stays "SVG" in
  // Options.Format.
  Command
      ->add_option("-f,--format", Options.Format,
                   CLI::detail::join(Formats, ", ") + " (default: from the output's extension)")
      ->check(CLI::IsMember(Formats, CLI::ignore_case));
  Command->add_option("--svg-width", Options.PictureWidth, "Width of the SVG picture in pixels")
      ->check(CLI::Range(LatticeSvgWriter::NarrowestWidth, LatticeSvgWriter::WidestWidth))
      ->capture_default_str();
  // NaN is neither below nor above a bound, so finiteness is asked for besides the range. The same
  // holds for the elevation.
  Command
      ->add_option("--azimuth", Options.Azimuth,
                   "SVG view direction around z, in degrees from +x towards +y")
      ->check(OptionChecks::Finite())
      ->check(CLI::Range(-360.0, 360.0))
      ->capture_default_str();
  Command
      ->add_option("--elevation", Options.Elevation,
                   "SVG view height above the xy plane, in degrees")
      ->check(OptionChecks::Finite())
      ->check(CLI::Range(-90.0, 90.0))
      ->capture_default_str();
  Command->add_option("--check", Options.CheckProfile,
                      "SVG only: printer profile (JSON); beams that break its rules are drawn "
                      "in their rule's colour, with a legend");
  // With the delimiter, "0,0,1" counts as the three values expected. The list stays empty when the
  // option is absent, and Run relies on that.
  Command
      ->add_option("--build-direction", Options.BuildDirection,
                   "With --check: direction layers stack in, x,y,z (default: the profile's)")
      ->delimiter(',')
      ->expected(3)
      ->check(OptionChecks::Finite());
}

void ExportCommand::Run(std::ostream& out) const {
  // The format first, as the job takes it; then the pairings in the command's own words.
  const LatticeJobs::ExportFormat format = LatticeJobs::ExportFormatOf(Options);
  if (!Options.BuildDirection.empty() && Options.CheckProfile.empty()) {
    throw ToolError("--build-direction needs --check");
  }
  // The comparison uses the format the job settled on, not the --format text, which may be empty
  // or in capitals.
  if (!Options.CheckProfile.empty() && format != LatticeJobs::ExportFormat::Svg) {
    throw ToolError("--check draws its findings in an SVG picture: use .svg or --format svg");
  }
  // The pairings are refused above, before the job begins, so such an error costs no work.
  StageProgress progress("lattice export");
  const LatticeJobs::ExportReport report = LatticeJobs::RunExport(Options, progress);
  LatticeFile::Warn(report.Warnings);
  // Reached only when the job returns; if it throws, nothing is written on out.
  out << ReportText(report);
}

std::string ExportCommand::ReportText(const LatticeJobs::ExportReport& report) {
  std::ostringstream text;
  text << "wrote " << report.Output << ": ";
  switch (report.Format) {
  case LatticeJobs::ExportFormat::ThreeMf:
    text << "3MF beam lattice, " << report.Nodes << " vertices, " << report.Beams << " beams";
    break;
  case LatticeJobs::ExportFormat::Vtk:
    text << "VTK unstructured grid, " << report.Nodes << " points, " << report.Beams
         << " line cells";
    break;
  case LatticeJobs::ExportFormat::Svg:
    text << "SVG picture of " << report.Beams << " beams";
    // FlaggedBeams is printed only after a check, so a plain picture never claims that 0 beams
    // were flagged.
    if (report.Checked) {
      text << ", " << report.FlaggedBeams << " of them flagged";
    }
    break;
  }
  text << '\n';
  return text.str();
}
