/*
 * Collects the options of a stochastic lattice and passes them to the Voronoi job. The constructor
 * binds the options to members, Validate settles which of the competing ones may be given, and Run
 * copies them over, starts the job with a progress display and prints the report. Validate must
 * come before Run, which does not test the combinations again. The report text is made from the
 * job's figures, not from the members.
 */
#include "VoronoiCommand.h"

#include "LatticeFile.h"
#include "OptionChecks.h"
#include "StageProgress.h"
#include "VoronoiJob.h"

#include <sstream>

VoronoiCommand::VoronoiCommand(CLI::App& app) {
  Command = app.add_subcommand(
      "voronoi", "Fill a solid or a box with a stochastic lattice along the edges of the Voronoi "
                 "cells of random seeds.");
  Command->add_option("solid", Solid, "Closed triangle mesh: .stl (binary or ASCII) or .3mf");
  Command->add_option("-o,--output", Output, "Lattice file to write")->required();
  // Six numbers or none: an empty Box is how the rest of the code knows that the option was left
  // out.
  Command->add_option("--box", Box, "Instead of a solid: the box X0 Y0 Z0 X1 Y1 Z1")
      ->expected(6)
      ->check(OptionChecks::Finite());
  // The option itself is kept because Spacing has a default, so its value cannot tell Validate
  // whether the user set it.
  SpacingOption = Command->add_option("-s,--spacing", Spacing, "Distance between seeds")
                      ->check(OptionChecks::PositiveFinite())
                      ->capture_default_str();
  Command->add_option("--spacing-expr", SpacingExpression,
                      "Distance between seeds as an expression of x, y, z and d, the depth "
                      "below the solid's surface (e.g. \"0.5 + 0.2 * d\")");
  Command->add_option("--seed", Seed, "Random seed: the same seed gives the same lattice")
      ->capture_default_str();
  // The range includes both ends, so 0 and 1 pass this check.
  DensityOption = Command
                      ->add_option("--density", Density,
                                   "Relative density to solve the radius for (struts' volume "
                                   "over the solid's or box's)")
                      ->check(CLI::Range(0.0, 1.0));
  RadiusOption =
      Command
          ->add_option("-r,--radius", Radius, "Beam radius (default: 5% of the smallest spacing)")
          ->check(OptionChecks::PositiveFinite());
  Command->add_flag("--delaunay", Delaunay,
                    "Beams along the edges of the seeds' Delaunay tetrahedra instead");
}

void VoronoiCommand::Validate() const {
  // Equal emptiness covers both mistakes in one test: neither source given, or both given.
  if (Solid.empty() == Box.empty()) {
    throw CLI::ValidationError("voronoi takes a solid file or --box, one of them");
  }
  if (DensityOption->count() > 0 && RadiusOption->count() > 0) {
    throw CLI::ValidationError("--density solves for the radius: leave out --radius");
  }
  // Counts only a --spacing that was typed; the default spacing does not clash with an expression.
  if (!SpacingExpression.empty() && SpacingOption->count() > 0) {
    throw CLI::ValidationError("--spacing and --spacing-expr both set the spacing: give one");
  }
}

void VoronoiCommand::Run(std::ostream& out) const {
  LatticeJobs::VoronoiOptions options;
  options.Solid = Solid;
  options.Box = Box;
  options.Spacing = Spacing;
  options.SpacingExpression = SpacingExpression;
  options.Seed = Seed;
  // Density and radius are copied only when given, so that otherwise the options keep their own
  // starting values and a member the user never set does not pass for a choice.
  if (DensityOption->count() > 0) {
    options.Density = Density;
  }
  if (RadiusOption->count() > 0) {
    options.Radius = Radius;
  }
  options.Delaunay = Delaunay;
  options.Output = Output;
  StageProgress progress("voronoi");
  const LatticeJobs::VoronoiReport report = LatticeJobs::RunVoronoi(options, progress);
  LatticeFile::Warn(report.Warnings);
  out << ReportText(report);
}

std::string VoronoiCommand::ReportText(const LatticeJobs::VoronoiReport& report) {
  // A report without a solid's name comes from a box run, and this picks the wording in both
  // places below.
  const bool box = report.Solid.empty();
  std::ostringstream text;
  text << "wrote " << report.Output << ": " << (report.Delaunay ? "Delaunay" : "Voronoi")
       << " lattice of " << report.Seeds << " seeds in "
       << (box ? std::string("the box") : report.Solid) << ", " << report.Nodes << " nodes, "
       << report.Beams << " beams, radius " << report.Radius << ", relative density "
       << report.RelativeDensity << " (struts' volume over the " << (box ? "box's" : "solid's")
       << ", overlaps at the nodes counted once per beam)\n";
  return text.str();
}
