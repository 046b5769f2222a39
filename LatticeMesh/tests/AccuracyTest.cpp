// Meshed volumes against exact ones, the mesh's soundness by our check and by admesh, and the
// refusals before any work.
#include "Interrupted.h"
#include "Interrupter.h"
#include "LatticeLevelSet.h"
#include "LatticeMeshing.h"
#include "MeshError.h"
#include "MeshFixtures.h"
#include "StlWriting.h"

#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using LatticeMesh::MeshLattice;
using LatticeMesh::MeshReport;
using LatticeMesh::MeshSettings;

// Written out because the language offers no portable constant for it before C++20's std::numbers.
constexpr double Pi = 3.14159265358979323846;

// One beam from (0.1, 0.2, 0.3) along a slanted direction of the given length.
std::unique_ptr<LatticeNBModel> OneBeam(double length, double ra, double rb) {
  auto lattice = std::make_unique<LatticeNBModel>();
  // An equal step d on all three axes gives a beam of length sqrt(3 d^2) = length. The slant keeps
  // the beam off the voxel grid's axes, so no face of the grid can flatter the result.
  const double d = length / std::sqrt(3.0);
  lattice->AddNode(0.1, 0.2, 0.3, 0);
  lattice->AddNode(0.1 + d, 0.2 + d, 0.3 + d, 1);
  lattice->AddBeam(0, 1, 0, ra, rb);
  return lattice;
}

// The round cone's volume: the frustum between the circles where the tangent cone touches the
// spheres, and the part of each sphere beyond its circle.
double RoundConeVolume(double length, double ra, double rb) {
  // The sine of the tangent cone's half angle. The formula needs |ra - rb| < length: at equality
  // one sphere touches the other from inside, c2 falls to 0 and no frustum is left.
  const double s = (ra - rb) / length;
  const double c2 = 1.0 - s * s;
  // The touching circles have radii ra * sqrt(c2) and rb * sqrt(c2), and their planes lie length -
  // s * (ra - rb) = length * c2 apart, hence one factor c2 from the height and one from the
  // squared radii.
  const double frustum = Pi * length * c2 * c2 * (ra * ra + ra * rb + rb * rb) / 3.0;
  const auto cap = [](double r, double h) { return Pi * h * h * (3.0 * r - h) / 3.0; };
  // The larger end keeps more than a hemisphere and the smaller end less. For radii 0.3 and 0.1 at
  // length 1.5, s is 0.133 and the cap heights are 0.34 and 0.087; for equal radii both caps are
  // hemispheres.
  return frustum + cap(ra, ra * (1.0 + s)) + cap(rb, rb * (1.0 - s));
}

TEST(AccuracyTest, SingleBeamsEncloseTheirExactVolume) {
  struct Case {
    const char* Name;
    double Length, RadiusA, RadiusB, Adaptivity, Tolerance;
  };
  const Case cases[] = {
      {"straight", 2.0, 0.25, 0.25, 0.0, 0.01},
      {"tapered", 1.5, 0.3, 0.1, 0.0, 0.01},
      {"straight, adaptive", 2.0, 0.25, 0.25, 0.1, 0.05},
  };
  for (const Case& c : cases) {
    const auto lattice = OneBeam(c.Length, c.RadiusA, c.RadiusB);
    MeshSettings settings;
    // Eight voxels to the thinner radius: 0.03125 for the straight beams and 0.0125 for the
    // tapered one.
    settings.VoxelSize = std::fmin(c.RadiusA, c.RadiusB) / 8.0;
    settings.Adaptivity = c.Adaptivity;
    const auto [mesh, report] = MeshLattice(*lattice, settings);
    const double exact = RoundConeVolume(c.Length, c.RadiusA, c.RadiusB);
    // With equal radii the round cone is a cylinder and one whole sphere, which checks the closed
    // formula itself independently of any mesh.
    if (c.RadiusA == c.RadiusB) {
      EXPECT_NEAR(exact,
                  Pi * c.RadiusA * c.RadiusA * c.Length + 4.0 * Pi / 3.0 * std::pow(c.RadiusA, 3),
                  1e-12);
    }
    // A ratio makes the tolerance relative: 1 % at adaptivity 0, 5 % where flat regions may be
    // merged.
    EXPECT_NEAR(report.Volume / exact, 1.0, c.Tolerance) << c.Name;
    EXPECT_TRUE(report.Check.IsClosedManifold()) << c.Name << ": " << report.Check.Describe();
    EXPECT_EQ(report.Check.Shells, 1u) << c.Name;
    EXPECT_EQ(report.Triangles, mesh.NumTriangles());
    EXPECT_GT(report.Area, 0.0);
  }
}

TEST(AccuracyTest, BccBlockIsOneShellApproachingTheExactUnion) {
  const auto block = MeshFixtures::BccBlock(3, 0.1);
  ASSERT_EQ(block->GetNbConnectedComponents(), 1);
  const double exact = MeshFixtures::MonteCarloVolume(*block, 125000);
  // Zero stands for no earlier voxel size, so the first pass has nothing to be compared with.
  double lastError = 0.0;
  LatticeMesh::SurfaceMesh finest;
  // Coarse to fine, since each pass must come closer to the union than the one before it.
  for (const double voxel : {0.05, 0.035, 0.025}) {
    // The extraction itself, every voxel's polygons kept.
    MeshSettings settings;
    settings.VoxelSize = voxel;
    settings.Adaptivity = 0.0;
    settings.MaxError = 0.0;
    LatticeMesh::MeshResult meshed = MeshLattice(*block, settings);
    // Each pass replaces the mesh, so after the loop finest is the one at voxel 0.025. Only the
    // mesh is moved out; the report stays in meshed and is still read below.
    finest = std::move(meshed.Mesh);
    const MeshReport& report = meshed.Report;
    ASSERT_TRUE(report.Check.IsClosedManifold()) << voxel << ": " << report.Check.Describe();
    EXPECT_EQ(report.Check.Shells, 1u) << voxel;
    const double error = std::fabs(report.Volume - exact) / exact;
    std::printf("voxel %g: volume %.6f, union %.6f (Monte Carlo), off by %.3f%%\n", voxel,
                report.Volume, exact, 100.0 * error);
    if (lastError > 0.0) {
      EXPECT_LT(error, lastError) << voxel;
    }
    lastError = error;
    // The box grows the node box by the radius on every side.
    EXPECT_NEAR(report.ReferenceVolume, std::pow(3.2, 3), 1e-9);
    EXPECT_NEAR(report.RelativeDensity, report.Volume / report.ReferenceVolume, 1e-12);
  }
  EXPECT_LT(lastError, 0.03);

  // Debian's admesh reads the STL written as one closed shell with the same volume.
  const MeshFixtures::AdmeshReport checked =
      MeshFixtures::AdmeshOf(LATTICEMESH_ADMESH, finest, "bcc block");
  EXPECT_EQ(MeshFixtures::AdmeshFaults(checked), "");
  EXPECT_NEAR(checked.Volume / finest.EnclosedVolume(), 1.0, 1e-4) << checked.Output;
}

TEST(AccuracyTest, OneThreadAndManyBuildTheSameField) {
  const auto block = MeshFixtures::BccBlock(2, 0.1);
  MeshSettings settings;
  settings.VoxelSize = 0.025;
  std::uint64_t voxels[2] = {};
  double volumes[2] = {};
  for (int run = 0; run < 2; ++run) {
    // The limit holds for the lifetime of this object, so it covers rasterising and extraction in
    // this pass and is lifted before the next one sets its own.
    const tbb::global_control threads(tbb::global_control::max_allowed_parallelism,
                                      run == 0 ? 1 : 4);
    const auto field = LatticeMesh::LatticeLevelSet::Rasterise(*block, settings);
    voxels[run] = field.ActiveVoxels();
    volumes[run] = field.Extract(0.0).EnclosedVolume();
  }
  // Two empty fields would also agree, so the field must first hold something.
  EXPECT_GT(voxels[0], 0u);
  EXPECT_EQ(voxels[0], voxels[1]);
  // Compared without a tolerance: the thread count may not change even the rounding of the volume.
  EXPECT_EQ(volumes[0], volumes[1]);
}

TEST(AccuracyTest, AWholeFieldBeyondTheLimitIsRefusedPointingToTiles) {
  const auto block = MeshFixtures::BccBlock(2, 0.1);
  MeshSettings settings;
  settings.VoxelSize = 0.001;
  // 64 MiB, as a 64 bit value in bytes.
  settings.MemoryLimit = std::uint64_t{64} << 20;
  const std::uint64_t estimate =
      LatticeMesh::LatticeLevelSet::EstimateBytes(*block, 0.001, settings);
  // Establishes that the job really exceeds the limit, so that the refusal below is for memory and
  // not for another setting.
  EXPECT_GT(estimate, settings.MemoryLimit);
  try {
    LatticeMesh::LatticeLevelSet::Rasterise(*block, settings);
    // Reached only if nothing was thrown; FAIL records the failure and returns from the test, it
    // does not throw into the catch below.
    FAIL() << "no refusal";
  } catch (const LatticeMesh::MeshError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("GiB"), std::string::npos) << message;
    EXPECT_NE(message.find("tiles"), std::string::npos) << message;
    EXPECT_NE(message.find("memory limit"), std::string::npos) << message;
    // The only phrase that must be absent; the three above must be present.
    EXPECT_EQ(message.find("would fit"), std::string::npos) << message;
  }
}

TEST(AccuracyTest, BadSettingsAndEmptyLatticesAreRefused) {
  const auto beam = OneBeam(1.0, 0.1, 0.1);
  const LatticeNBModel empty;
  struct Case {
    const char* Name;
    const LatticeNBModel* Lattice;
    double Voxel, Adaptivity;
  };
  // Each row spoils one thing and keeps the rest usable, so a missing refusal points to one check.
  // The NaN rows matter because every ordered comparison with NaN is false, and a plain range test
  // can let it through.
  const Case cases[] = {
      {"NaN voxel", beam.get(), std::nan(""), 0.0},
      {"infinite voxel", beam.get(), HUGE_VAL, 0.0},
      {"negative voxel", beam.get(), -0.1, 0.0},
      {"adaptivity above 1", beam.get(), 0.05, 1.5},
      {"NaN adaptivity", beam.get(), 0.05, std::nan("")},
      {"no beams", &empty, 0.05, 0.0},
  };
  for (const Case& c : cases) {
    MeshSettings settings;
    settings.VoxelSize = c.Voxel;
    settings.Adaptivity = c.Adaptivity;
    EXPECT_THROW(MeshLattice(*c.Lattice, settings), LatticeMesh::MeshError) << c.Name;
  }
}

// Records the stages and the last percent of each; asks to stop once a stage named Stop passes
// StopAt percent.
class StageRecorder : public LatticeProgress::Interrupter {
public:
  void start(const char* name) override {
    Stages.emplace_back(name);
    // -1 marks a stage that started but never reported progress.
    Percents.push_back(-1);
    Open.push_back(Stages.size() - 1);
  }
  void end() override {
    // A fatal assertion returns here, before pop_back on an empty vector, which would be
    // undefined.
    ASSERT_FALSE(Open.empty());
    Open.pop_back();
  }
  bool wasInterrupted(int percent) override {
    if (Open.empty()) {
      // ADD_FAILURE, since the fatal assertions return without a value and do not compile in a
      // function returning bool.
      ADD_FAILURE() << "progress outside a stage";
      return false;
    }
    Percents[Open.back()] = percent;
    // True asks the caller to stop. With StopAt left at 0, the first percent of 0 or more within
    // the chosen stage is enough.
    return Stages[Open.back()] == Stop && percent >= StopAt;
  }
  std::vector<std::string> Stages;
  std::vector<int> Percents;
  std::vector<std::size_t> Open;
  std::string Stop;
  int StopAt = 0;
};

TEST(AccuracyTest, DefaultVoxelIsAQuarterOfTheSmallestRadiusAndProgressReachesTheEnd) {
  const auto beam = OneBeam(1.0, 0.2, 0.08);
  // The thinner end decides: 0.08 / 4 = 0.02, although the other end has radius 0.2.
  EXPECT_DOUBLE_EQ(LatticeMesh::LatticeLevelSet::VoxelSizeFor(*beam, MeshSettings()), 0.02);
  StageRecorder progress;
  MeshSettings whole;
  whole.Tiled = false;
  MeshReport report = MeshLattice(*beam, whole, progress).Report;
  EXPECT_EQ(report.VoxelSize, 0.02);
  // One field is one tile; more tiles add the stage of joining them.
  ASSERT_EQ(report.Tiles, 1u);
  ASSERT_EQ(progress.Stages, (std::vector<std::string>{"meshing", "checking"}));
  EXPECT_EQ(progress.Percents, (std::vector<int>{100, 100}));
  StageRecorder tiled;
  MeshSettings settings;
  // Along each axis the beam spans 1 / sqrt 3 + 0.2 + 0.08 = 0.857, about 43 voxels of 0.02, so
  // tiles this small must be several.
  settings.TileVoxels = 16;
  report = MeshLattice(*beam, settings, tiled).Report;
  EXPECT_GT(report.Tiles, 1u);
  EXPECT_EQ(tiled.Stages, (std::vector<std::string>{"meshing", "joining the tiles", "checking"}));
  EXPECT_EQ(tiled.Percents, (std::vector<int>{100, 100, 100}));
  EXPECT_TRUE(progress.Open.empty());
}

TEST(AccuracyTest, AStopAskedForWhileMeshingThrowsWithNoStageLeftOpen) {
  const auto block = MeshFixtures::BccBlock(2, 0.1);
  MeshSettings settings;
  // Small tiles again, so that the joining stage exists and can be stopped.
  settings.TileVoxels = 16;
  for (const char* stage : {"meshing", "joining the tiles", "checking"}) {
    StageRecorder progress;
    progress.Stop = stage;
    EXPECT_THROW(MeshLattice(*block, settings, progress), LatticeProgress::Interrupted) << stage;
    // Each stage begun must also be ended while the exception unwinds; an entry left here would be
    // a start without its end.
    EXPECT_TRUE(progress.Open.empty()) << stage;
  }
}

} // namespace
