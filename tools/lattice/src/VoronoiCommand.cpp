#include "VoronoiCommand.h"

#include "AvailableMemory.h"
#include "DesignError.h"
#include "FieldExpression.h"
#include "FileNames.h"
#include "LatticeFile.h"
#include "LatticeNBModel.h"
#include "MeshSolid.h"
#include "OptionChecks.h"
#include "PoissonDiskSampler.h"
#include "SolidFile.h"
#include "StageProgress.h"
#include "ToolError.h"
#include "VoronoiLattice.h"

#include <iostream>
#include <memory>
#include <optional>

VoronoiCommand::VoronoiCommand(CLI::App& app) {
  Command = app.add_subcommand(
      "voronoi", "Fill a solid or a box with a stochastic lattice along the edges of the Voronoi "
                 "cells of random seeds.");
  Command->add_option("solid", Solid, "Closed triangle mesh: .stl (binary or ASCII) or .3mf");
  Command->add_option("-o,--output", Output, "Lattice file to write")->required();
  Command->add_option("--box", Box, "Instead of a solid: the box X0 Y0 Z0 X1 Y1 Z1")
      ->expected(6)
      ->check(OptionChecks::Finite());
  SpacingOption = Command->add_option("-s,--spacing", Spacing, "Distance between seeds")
                      ->check(OptionChecks::PositiveFinite())
                      ->capture_default_str();
  Command->add_option("--spacing-expr", SpacingExpression,
                      "Distance between seeds as an expression of x, y, z and d, the depth "
                      "below the solid's surface (e.g. \"0.5 + 0.2 * d\")");
  Command->add_option("--seed", Seed, "Random seed: the same seed gives the same lattice")
      ->capture_default_str();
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
  if (Solid.empty() == Box.empty()) {
    throw CLI::ValidationError("voronoi takes a solid file or --box, one of them");
  }
  if (DensityOption->count() > 0 && RadiusOption->count() > 0) {
    throw CLI::ValidationError("--density solves for the radius: leave out --radius");
  }
  if (!SpacingExpression.empty() && SpacingOption->count() > 0) {
    throw CLI::ValidationError("--spacing and --spacing-expr both set the spacing: give one");
  }
}

void VoronoiCommand::Run(std::ostream& out) const {
  using namespace LatticeDesign;
  std::optional<MeshSolid> solid;
  double volume = 1.0;
  std::array<double, 3> low{};
  std::array<double, 3> high{};
  if (!Solid.empty()) {
    const TriangleMesh mesh =
        LatticeJobs::ReadSolidFile(Solid, "solid", [](const std::string& warning) {
          std::cerr << "lattice: warning: " << warning << '\n';
        });
    solid.emplace(mesh, Solid);
    volume = mesh.EnclosedVolume();
    low = solid->Box()[0];
    high = solid->Box()[1];
  } else {
    for (std::size_t axis = 0; axis < 3; ++axis) {
      low[axis] = Box[axis];
      high[axis] = Box[axis + 3];
      volume *= high[axis] - low[axis];
    }
  }
  VoronoiSettings settings;
  settings.Seeds.Spacing = Spacing;
  settings.Seeds.Seed = Seed;
  settings.Delaunay = Delaunay;
  if (DensityOption->count() > 0) {
    settings.TargetDensity = Density;
  }
  if (RadiusOption->count() > 0) {
    settings.Radius = Radius;
  }
  std::optional<FieldExpression> spacing;
  if (!SpacingExpression.empty()) {
    spacing.emplace(SpacingExpression, "the spacing expression");
    if (spacing->UsesDistance() && !solid) {
      throw ToolError("the spacing expression uses d, the depth below a solid's surface, but "
                      "there is no solid");
    }
    const FieldExpression* field = &*spacing;
    const MeshSolid* part = solid ? &*solid : nullptr;
    settings.Seeds.SpacingAt = [field, part](double x, double y, double z) {
      return field->Evaluate(x, y, z, part != nullptr ? part->Distance({x, y, z}) : 0.0);
    };
  }
  PoissonDiskSampler::InsideFunction inside;
  if (solid) {
    inside = [&solid](const PoissonDiskSampler::Point& p) { return solid->Inside(p); };
  }
  const auto range = PoissonDiskSampler::SpacingRange(low, high, inside, settings.Seeds);
  LatticeMemory::Require(
      VoronoiLattice::EstimateBytes(VoronoiLattice::EstimateSeeds(volume, range[0])) +
          (solid ? solid->MemoryBytes() : 0),
      "a Voronoi lattice in " + (Solid.empty() ? std::string("the box") : Solid));
  VoronoiResult result;
  {
    StageProgress progress("voronoi");
    result = solid ? VoronoiLattice::InSolid(*solid, volume, settings, progress)
                   : VoronoiLattice::InBox(low, high, settings, progress);
  }
  LatticeFile::Save(*result.Lattice, Output);
  out << "wrote " << Output << ": " << (Delaunay ? "Delaunay" : "Voronoi") << " lattice of "
      << result.Seeds << " seeds in " << (Solid.empty() ? std::string("the box") : Solid) << ", "
      << result.Lattice->NumNodes() << " nodes, " << result.Lattice->NumBeams() << " beams, radius "
      << result.Radius << ", relative density " << result.RelativeDensity
      << " (struts' volume over the " << (Solid.empty() ? "box's" : "solid's")
      << ", overlaps at the nodes counted once per beam)\n";
}
