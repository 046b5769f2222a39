/*
 * Declares the generate options, checks their combinations, and hands the block of cells to the
 * generate job. The parser itself rules out some pairs through excludes; Validate covers those
 * that depend on how many values were given. Run relies on both, since it indexes the lists of
 * counts and sizes by axis.
 */
#include "GenerateCommand.h"

#include "FileNames.h"
#include "OptionChecks.h"
#include "StageProgress.h"
#include "UnitCell.h"

GenerateCommand::GenerateCommand(CLI::App& app) {
  Command = app.add_subcommand(
      "generate", "Build a block of unit cells, joined into one lattice, and save it.");
  std::vector<std::string> cellNames;
  for (const std::string& name : LatticeDesign::UnitCell::BuiltInNames()) {
    cellNames.push_back(name);
  }
  Command->add_option("-o,--output", Options.Output, "Lattice file to write")
      ->capture_default_str();
  // The option is kept in a variable so that --cell-file can exclude it below. Only options
  // actually given collide, so the default cell does not get in the way of a cell file.
  CLI::Option* cellOption = Command
                                ->add_option("-c,--cell", CellName,
                                             "Unit cell: cubic, bcc, fcc, octet, diamond or kelvin")
                                ->check(CLI::IsMember(cellNames, CLI::ignore_case))
                                ->capture_default_str();
  Command
      ->add_option("--cell-file", Options.CellFile,
                   "Unit cell from a JSON file: nodes in unit coordinates, beams as node pairs")
      ->excludes(cellOption);
  CLI::Option* stampOption = Command->add_flag(
      "--stamp", Options.Stamp, "Stamp the cell as a pattern lattice, its cells never joined");
  // The range bounds each count, not the block: three counts at the limit multiply to 10^18 cells.
  Command->add_option("-n,--cells", Cells, "Cells along x, y and z (one count for all three)")
      ->expected(1, 3)
      ->check(CLI::Range(1u, 1000000u))
      ->default_str("10");
  Command->add_option("-s,--cell-size", CellSize, "Cell edge along x, y and z (one for all three)")
      ->expected(1, 3)
      ->check(OptionChecks::PositiveFinite())
      ->default_str("1");
  OptionChecks::AddRadii(*Command, Options.Radii,
                         "Radius at each node as an expression of x, y and z, e.g. \"0.05 + 0.01 "
                         "* z\"");
  // AddRadii has to run first, because get_option throws when the command has no --grade yet.
  Command->get_option("--grade")->excludes(stampOption);
}

void GenerateCommand::Validate() const {
  // Both lists accept one to three values while parsing; two would leave the z axis without a
  // value in Run.
  if (Cells.size() == 2 || CellSize.size() == 2) {
    throw CLI::ValidationError("--cells and --cell-size take one value or three");
  }
  OptionChecks::CheckGrade(*Command);
  // The block has no surface to measure a default range against: the range is asked for.
  if (Command->count("--grade") > 0 && Command->count("--grade-range") == 0 &&
      (Command->count("--grade-min") == 0 || Command->count("--grade-max") == 0)) {
    // Reached when neither form is complete: --grade with --grade-min alone ends here, while
    // --grade-range or both single limits pass.
    throw CLI::ValidationError(
        "--grade requires --grade-range MIN MAX (or --grade-min and --grade-max)");
  }
}

void GenerateCommand::Run(std::ostream& out) const {
  LatticeJobs::GenerateOptions options = Options;
  // The membership check ignores case without changing the text, so "BCC" is lowered here and
  // reaches the job as "bcc".
  options.Cell = FileNames::Lowered(CellName);
  for (std::size_t axis = 0; axis < 3; ++axis) {
    // A single count is repeated: {10} gives 10 x 10 x 10, and {4, 5, 6} keeps its own value for
    // each axis.
    options.Cells[axis] = Cells.size() == 1 ? Cells[0] : Cells[axis];
    options.CellSize[axis] = CellSize.size() == 1 ? CellSize[0] : CellSize[axis];
  }
  StageProgress progress("lattice generate");
  out << ReportText(LatticeJobs::RunGenerate(options, progress));
}

std::string GenerateCommand::ReportText(const LatticeJobs::GenerateReport& report) {
  // The counts come from the report, not from the options, so a single count given still prints as
  // three.
  return "wrote " + report.Output + ": " + std::to_string(report.Cells[0]) + " x " +
         std::to_string(report.Cells[1]) + " x " + std::to_string(report.Cells[2]) + " " +
         report.CellName + (report.Stamped ? " cells stamped, " : " cells joined, ") +
         std::to_string(report.Nodes) + " nodes, " + std::to_string(report.Beams) + " beams\n";
}
