// The mesh job against a solid whose volume is known in closed form, and its one-line refusals.
#include "MeshJob.h"
#include "JobError.h"

#include "Interrupter.h"
#include "LatticeNBModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double Pi = 3.14159265358979323846;

// One beam of radius r along the diagonal of a unit cube: with its node spheres a capsule of
// volume pi r^2 L + 4/3 pi r^3.
std::unique_ptr<LatticeNBModel> Capsule(double r) {
  // The beam is sqrt(3) long and has radius r at both ends, so it does not taper and the closed
  // form above holds.
  auto lattice = std::make_unique<LatticeNBModel>();
  lattice->AddNode(0.0, 0.0, 0.0, 0);
  lattice->AddNode(1.0, 1.0, 1.0, 1);
  lattice->AddBeam(0, 1, 0, r, r);
  return lattice;
}

TEST(MeshJobTest, CapsuleIsMeasuredAgainstTheGivenPartVolume) {
  const double r = 0.1;
  const std::unique_ptr<LatticeNBModel> lattice = Capsule(r);
  // With r = 0.1 the cylinder gives about 0.05441 and the two half-sphere caps 0.00419, together
  // about 0.0586.
  const double exact = Pi * r * r * std::sqrt(3.0) + 4.0 / 3.0 * Pi * r * r * r;
  LatticeJobs::MeshOptions options;
  options.Voxel = 0.02;
  // 2.0 differs from the volume of the unit cube the nodes span, so a reference taken from the
  // nodes' extent would fail the checks below.
  options.PartVolume = 2.0;
  LatticeProgress::Interrupter quiet;
  const LatticeJobs::MeshedLattice meshed = LatticeJobs::BuildMesh(*lattice, options, quiet);
  const LatticeJobs::MeshReport& report = meshed.Report;
  EXPECT_TRUE(report.AgainstPart);
  EXPECT_EQ(report.ReferenceVolume, 2.0);
  EXPECT_NEAR(report.SolidVolume, exact, 0.01 * exact);
  EXPECT_DOUBLE_EQ(report.RelativeDensity, report.SolidVolume / 2.0);
  // The triangulated volume is allowed 3 percent against 1 percent for the solid's own measure,
  // about 0.0018 and 0.0006 here; the radius spans five voxels.
  EXPECT_NEAR(report.Mesher.Volume, exact, 0.03 * exact);
  EXPECT_DOUBLE_EQ(report.MeshedDensity, report.Mesher.Volume / 2.0);
  EXPECT_EQ(report.Mesher.Triangles, meshed.Mesh.NumTriangles());
  EXPECT_TRUE(report.Mesher.Check.IsClosedManifold());
  EXPECT_EQ(report.Plan.VoxelSize, 0.02);
  EXPECT_EQ(report.Mesher.VoxelSize, 0.02);

  // The table's keys are those of an empty report, each alias beside the row it repeats.
  const LatticeJobs::ReportTable table = TableOf(report);
  const LatticeJobs::ReportTable empty = TableOf(LatticeJobs::MeshReport{});
  // Fatal on a mismatch, because the loop indexes both tables with one counter.
  ASSERT_EQ(table.size(), empty.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].Key, empty[i].Key);
    if (!table[i].AliasOf.empty()) {
      // An alias must follow the row it repeats, so it cannot come first; stopping here also keeps
      // i - 1 from wrapping round.
      ASSERT_GT(i, 0u);
      EXPECT_EQ(table[i - 1].Key, table[i].AliasOf);
      EXPECT_EQ(table[i - 1].Value, table[i].Value);
    }
  }
}

// Each options object holds one clash or bad value and leaves the other fields at their defaults,
// so the message found points to that rule.
TEST(MeshJobTest, OptionsThatDoNotGoTogetherAreOneLine) {
  const std::unique_ptr<LatticeNBModel> lattice = Capsule(0.1);
  LatticeJobs::MeshOptions skinOnly;
  skinOnly.SkinThickness = 0.2;
  LatticeJobs::MeshOptions drainOnly;
  drainOnly.DrainHoles = 2;
  LatticeJobs::MeshOptions twoParts;
  twoParts.Part = "part.stl";
  twoParts.PartMesh.Points = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  twoParts.PartMesh.Triangles = {0, 1, 2};
  LatticeJobs::MeshOptions tiledWhole;
  tiledWhole.Tiled = false;
  tiledWhole.TileVoxels = 32;
  LatticeJobs::MeshOptions beamsInStl;
  beamsInStl.Output = "x.stl";
  beamsInStl.BeamLattice = true;
  LatticeJobs::MeshOptions badFormat;
  badFormat.Output = "x.obj";
  LatticeJobs::MeshOptions badVolume;
  badVolume.PartVolume = -1.0;
  LatticeJobs::MeshOptions coarse;
  // A voxel of 0.5 is five times the beam's radius of 0.1. The text expected for it is a prefix,
  // so the cause that follows is not checked.
  coarse.Voxel = 0.5;
  const struct {
    const LatticeJobs::MeshOptions* Options;
    const char* Message;
  } cases[] = {
      {&skinOnly, "need the part"},       {&drainOnly, "drain holes need a skin"},
      {&twoParts, "give the part once"},  {&tiledWhole, "in tiles"},
      {&beamsInStl, "as .3mf, not .stl"}, {&badFormat, "use .stl, .3mf or .svg"},
      {&badVolume, "part's volume"},      {&coarse, "cannot mesh the lattice: "},
  };
  LatticeProgress::Interrupter quiet;
  for (const auto& c : cases) {
    try {
      LatticeJobs::BuildMesh(*lattice, *c.Options, quiet);
      // Reached only when nothing was thrown; it records the failure without leaving the loop, so
      // the later cases still run.
      ADD_FAILURE() << c.Message;
    } catch (const LatticeJobs::JobError& error) {
      const std::string line = error.what();
      EXPECT_NE(line.find(c.Message), std::string::npos) << line;
      EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
  }
}

} // namespace
