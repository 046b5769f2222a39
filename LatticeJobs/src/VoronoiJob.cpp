/*
 * Turns a set of options into a Voronoi lattice that fills either a solid read from a file or an
 * axis-aligned box, with a report of its figures. RunVoronoi vets the output path, builds and
 * saves, while BuildVoronoi stops at the lattice in memory and turns design errors into job
 * errors. The work is in BuildVoronoiLattice, which settles the region's bounds and volume, then
 * the seed settings, then the memory estimate, and generates last, since each step uses those
 * before it.
 */
#include "VoronoiJob.h"

#include "AvailableMemory.h"
#include "DesignError.h"
#include "FieldExpression.h"
#include "JobError.h"
#include "LatticeFileJob.h"
#include "MeshSolid.h"
#include "PathNames.h"
#include "PoissonDiskSampling.h"
#include "SolidFile.h"
#include "VoronoiGeneration.h"

#include <optional>

namespace {

using LatticeJobs::JobError;
using LatticeJobs::VoronoiOptions;

void Check(const VoronoiOptions& options) {
  // Equal emptiness means both or neither were given, so one comparison refuses both mistakes.
  if (options.Solid.empty() == options.Box.empty()) {
    throw JobError("voronoi takes a solid file or a box, one of them");
  }
  if (!options.Box.empty() && options.Box.size() != 6) {
    throw JobError("the box is X0 Y0 Z0 X1 Y1 Z1");
  }
  if (options.Density && options.Radius) {
    throw JobError("the density solves for the radius: give one of them");
  }
}

LatticeJobs::VoronoiBuilt BuildVoronoiLattice(const VoronoiOptions& options,
                                              LatticeProgress::Interrupter& progress) {
  using namespace LatticeDesign;
  Check(options);
  std::optional<MeshSolid> solid;
  // 1.0 starts the running product for a box, so corners 0 0 0 and 2 3 4 give 24; a solid
  // overwrites it with its mesh's enclosed volume.
  double volume = 1.0;
  std::array<double, 3> low{};
  std::array<double, 3> high{};
  std::vector<std::string> warnings;
  if (!options.Solid.empty()) {
    const TriangleMesh mesh = LatticeJobs::ReadSolidFile(
        options.Solid, "solid", [&warnings](const std::string& line) { warnings.push_back(line); });
    solid.emplace(mesh, options.Solid);
    volume = mesh.EnclosedVolume();
    low = solid->Box()[0];
    high = solid->Box()[1];
  } else {
    for (std::size_t axis = 0; axis < 3; ++axis) {
      low[axis] = options.Box[axis];
      high[axis] = options.Box[axis + 3];
      volume *= high[axis] - low[axis];
    }
  }
  VoronoiSettings settings;
  settings.Seeds.Spacing = options.Spacing;
  settings.Seeds.Seed = options.Seed;
  settings.Delaunay = options.Delaunay;
  settings.TargetDensity = options.Density;
  settings.Radius = options.Radius;
  // Declared outside the if because SpacingAt keeps raw pointers to it and to the solid, and both
  // must live until generation ends.
  std::optional<FieldExpression> spacing;
  if (!options.SpacingExpression.empty()) {
    spacing.emplace(options.SpacingExpression, "the spacing expression");
    if (spacing->UsesDistance() && !solid) {
      throw JobError("the spacing expression uses d, the depth below a solid's surface, but "
                     "there is no solid");
    }
    const FieldExpression* field = &*spacing;
    const MeshSolid* part = solid ? &*solid : nullptr;
    settings.Seeds.SpacingAt = [field, part](double x, double y, double z) {
      // Without a solid the depth passed is 0.0, which cannot matter: an expression that uses d
      // was refused above.
      return field->Evaluate(x, y, z, part != nullptr ? part->Distance({x, y, z}) : 0.0);
    };
  }
  // Stays an empty function for a box, where low and high alone bound the region.
  InsideFunction inside;
  if (solid) {
    inside = [&solid](const SamplePoint& p) { return solid->Inside(p); };
  }
  const auto range = PoissonSpacingRange(low, high, inside, settings.Seeds);
  const std::string where = options.Solid.empty() ? std::string("the box") : options.Solid;
  // Memory is required before generation starts, with the seed count estimated from range[0] and
  // the loaded solid's own bytes added.
  LatticeMemory::Require(EstimateVoronoiBytes(EstimateVoronoiSeeds(volume, range[0])) +
                             (solid ? solid->MemoryBytes() : 0),
                         "a Voronoi lattice in " + where);
  VoronoiResult result = solid ? VoronoiInSolid(*solid, volume, settings, progress)
                               : VoronoiInBox(low, high, settings, progress);
  LatticeJobs::VoronoiBuilt built;
  LatticeJobs::VoronoiReport& report = built.Report;
  report.Solid = options.Solid;
  report.Warnings = std::move(warnings);
  report.Delaunay = options.Delaunay;
  report.Seeds = result.Seeds;
  report.Nodes = result.Lattice->NumNodes();
  report.Beams = result.Lattice->NumBeams();
  report.Radius = result.Radius;
  report.ReferenceVolume = result.ReferenceVolume;
  report.StrutVolume = result.StrutVolume;
  report.SolidVolume = result.SolidVolume;
  report.RelativeDensity = result.RelativeDensity;
  report.DanglingBeams = result.DanglingBeams;
  report.LoosePartNodes = result.LoosePartNodes;
  // Moved last, since the node and beam counts above are read through result.Lattice.
  built.Lattice = std::move(result.Lattice);
  return built;
}

} // namespace

namespace LatticeJobs {

VoronoiBuilt BuildVoronoi(const VoronoiOptions& options, LatticeProgress::Interrupter& progress) {
  try {
    return BuildVoronoiLattice(options, progress);
  } catch (const LatticeDesign::DesignError& error) {
    throw JobError(error.what());
  }
}

VoronoiReport RunVoronoi(const VoronoiOptions& options, LatticeProgress::Interrupter& progress) {
  // Both path checks come before the build, so a refused output name costs no generation time.
  PathNames::RefuseOutputOverInput(options.Output, {options.Solid});
  PathNames::RefuseOtherFormat(options.Output);
  VoronoiBuilt built = BuildVoronoi(options, progress);
  SaveLattice(*built.Lattice, options.Output, progress);
  built.Report.Output = options.Output;
  return built.Report;
}

} // namespace LatticeJobs
