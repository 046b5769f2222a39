// The rules on small lattices whose answer is plain from their geometry: angles against the
// build direction along all six axes and an oblique one, either end of a thin strut, the node
// ratio, floating parts and the plate, the as-built diameter, refused options and cancelling.
#include "CheckError.h"
#include "LatticeChecker.h"

#include "Interrupted.h"
#include "Interrupter.h"
#include "LatticeNBModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace LatticeCheck;

namespace {

constexpr double Pi = 3.14159265358979323846;

using Vector = std::array<double, 3>;

Vector Plus(const Vector& a, const Vector& b, double scale) {
  return {a[0] + scale * b[0], a[1] + scale * b[1], a[2] + scale * b[2]};
}

Vector Unit(const Vector& v) {
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return {v[0] / length, v[1] / length, v[2] / length};
}

Vector Cross(const Vector& a, const Vector& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

PrinterProfile TestProfile() {
  PrinterProfile profile;
  profile.Name = "test";
  profile.MinStrutDiameter = 0.4;
  profile.MinStrutAngleDegrees = 30.0;
  profile.MaxUnsupportedSpan = 2.5;
  profile.MinBeamLength = 0.5;
  profile.MaxNodeRatio = 2.0;
  profile.MinDrainHoleDiameter = 2.0;
  profile.Compensation = {{0.0, 0.2}, {45.0, 0.1}, {90.0, 0.0}};
  return profile;
}

CheckResult CheckWith(const LatticeNBModel& lattice, const CheckOptions& options = {}) {
  LatticeProgress::Interrupter progress;
  return CheckLattice(lattice, TestProfile(), options, progress);
}

void AddNode(LatticeNBModel& lattice, const Vector& at, std::uint32_t id) {
  lattice.AddNode(at[0], at[1], at[2], id);
}

} // namespace

TEST(CheckRules, AnglesFollowTheBuildDirectionAlongEveryAxisAndAnOblique) {
  const std::vector<Vector> directions = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0},
                                          {0, 0, 1}, {0, 0, -1}, {1, 2, -2}};
  for (const Vector& raw : directions) {
    const Vector up = Unit(raw);
    SCOPED_TRACE(std::to_string(raw[0]) + " " + std::to_string(raw[1]) + " " +
                 std::to_string(raw[2]));
    // Two directions across the build direction.
    const Vector across =
        Unit(Cross(up, std::fabs(up[0]) < 0.9 ? Vector{1, 0, 0} : Vector{0, 1, 0}));
    const Vector across2 = Cross(up, across);
    // A on the plate; B 29.5 deg and C 30.5 deg above the plate, 3 long (over the span);
    // D level with C, 1 away from it: nothing leads down from D.
    const Vector a{5, -3, 2};
    const auto at = [&](double degrees, const Vector& side) {
      const double r = degrees * Pi / 180.0;
      return Plus(Plus(a, side, 3.0 * std::cos(r)), up, 3.0 * std::sin(r));
    };
    const Vector b = at(29.5, across);
    const Vector c = at(30.5, across2);
    const Vector d = Plus(c, across, 1.0);
    LatticeNBModel lattice;
    AddNode(lattice, a, 0);
    AddNode(lattice, b, 1);
    AddNode(lattice, c, 2);
    AddNode(lattice, d, 3);
    lattice.AddBeam(0, 1, 0, 0.3, 0.3);
    lattice.AddBeam(0, 2, 1, 0.3, 0.3);
    lattice.AddBeam(2, 3, 2, 0.3, 0.3);
    CheckOptions options;
    options.BuildDirection = raw;
    const CheckResult result = CheckWith(lattice, options);
    EXPECT_NEAR(result.BuildDirection[0], up[0], 1e-12);
    EXPECT_NEAR(result.BeamAngles[0], 29.5, 1e-4);
    EXPECT_NEAR(result.BeamAngles[1], 30.5, 1e-4);
    EXPECT_NEAR(result.BeamAngles[2], 0.0, 1e-4);
    EXPECT_EQ(result.BeamFlags, (std::vector<std::uint8_t>{FlagOf(CheckRule::Overhang), 0, 0}));
    EXPECT_EQ(result.NodeFlags,
              (std::vector<std::uint8_t>{0, 0, 0, FlagOf(CheckRule::Unsupported)}));
    EXPECT_EQ(result.Counts[static_cast<int>(CheckRule::Overhang)], 1U);
    EXPECT_EQ(result.Counts[static_cast<int>(CheckRule::Unsupported)], 1U);
    EXPECT_FALSE(result.Passed());
    // Built the other way up, A is the top and C and D stand on the plate; B, 0.05 above it,
    // has nothing below it. The angles stay what they were.
    options.BuildDirection = Vector{-raw[0], -raw[1], -raw[2]};
    const CheckResult flipped = CheckWith(lattice, options);
    EXPECT_EQ(flipped.NodeFlags,
              (std::vector<std::uint8_t>{0, FlagOf(CheckRule::Unsupported), 0, 0}));
    EXPECT_EQ(flipped.BeamFlags, result.BeamFlags);
  }
}

TEST(CheckRules, ThinStrutAtEitherEndAndAsBuiltDiameter) {
  LatticeNBModel lattice;
  // Three flat beams from a row of nodes on the plate: 0.38 at the start, 0.38 at the end,
  // 0.402 at both ends.
  for (std::uint32_t i = 0; i < 6; ++i) {
    lattice.AddNode(i * 1.0, 0.0, 0.0, i);
  }
  lattice.AddBeam(0, 1, 0, 0.19, 0.3);
  lattice.AddBeam(2, 3, 1, 0.3, 0.19);
  lattice.AddBeam(4, 5, 2, 0.201, 0.201);
  lattice.AddBeam(1, 2, 3, 0.3, 0.3);
  lattice.AddBeam(3, 4, 4, 0.3, 0.3);
  const CheckResult result = CheckWith(lattice);
  const std::uint8_t thin = FlagOf(CheckRule::ThinStrut);
  EXPECT_EQ(result.BeamFlags, (std::vector<std::uint8_t>{thin, thin, 0, 0, 0}));
  // Flat beams grow by the table's 0.2 at 0 deg; the thinner end counts.
  EXPECT_NEAR(result.AsBuiltDiameters[0], 0.58, 1e-6);
  EXPECT_NEAR(result.AsBuiltDiameters[2], 0.602, 1e-6);

  // A beam at 22.5 deg grows by 0.15.
  LatticeNBModel tilted;
  tilted.AddNode(0, 0, 0, 0);
  tilted.AddNode(std::cos(22.5 * Pi / 180), 0, std::sin(22.5 * Pi / 180), 1);
  tilted.AddBeam(0, 1, 0, 0.3, 0.3);
  EXPECT_NEAR(CheckWith(tilted).AsBuiltDiameters[0], 0.75, 1e-6);
}

TEST(CheckRules, ShortBeamAndBlobNodeAtTheirLimits) {
  LatticeNBModel lattice;
  lattice.AddNode(0, 0, 0, 0);
  lattice.AddNode(0, 0, 0.49, 1);
  lattice.AddNode(1, 0, 0, 2);
  lattice.AddNode(1, 0, 0.51, 3);
  lattice.AddBeam(0, 1, 0, 0.3, 0.3);
  lattice.AddBeam(2, 3, 1, 0.3, 0.3);
  lattice.AddBeam(0, 2, 2, 0.3, 0.3);
  // Node 0's thinnest end is 0.3: a sphere of 0.61 is a blob, 0.59 is not.
  lattice[0].Radius = 0.61;
  lattice[2].Radius = 0.59;
  const CheckResult result = CheckWith(lattice);
  EXPECT_EQ(result.BeamFlags, (std::vector<std::uint8_t>{FlagOf(CheckRule::ShortBeam), 0, 0}));
  EXPECT_EQ(result.NodeFlags, (std::vector<std::uint8_t>{FlagOf(CheckRule::Blob), 0, 0, 0}));
}

TEST(CheckRules, FloatingPartsReachNeitherThePlateNorTheLargestPart) {
  LatticeNBModel lattice;
  // The largest part hangs above the plate (its lowest node is unsupported); a two-node part
  // stands on the plate; a two-node part floats; a single node floats.
  lattice.AddNode(0, 0, 5, 0);
  lattice.AddNode(1, 0, 6, 1);
  lattice.AddNode(2, 0, 7, 2);
  lattice.AddBeam(0, 1, 0, 0.3, 0.3);
  lattice.AddBeam(1, 2, 1, 0.3, 0.3);
  lattice.AddNode(5, 0, 0.0005, 3);
  lattice.AddNode(5, 0, 1, 4);
  lattice.AddBeam(3, 4, 2, 0.3, 0.3);
  lattice.AddNode(5, 0, 0, 9);
  lattice.AddNode(8, 0, 2, 5);
  lattice.AddNode(8, 0, 3, 6);
  lattice.AddBeam(5, 6, 3, 0.3, 0.3);
  lattice.AddNode(9, 0, 4, 7);
  const CheckResult result = CheckWith(lattice);
  const std::uint8_t floating = FlagOf(CheckRule::Floating);
  const std::uint8_t unsupported = FlagOf(CheckRule::Unsupported);
  EXPECT_EQ(result.Parts, 5U);
  EXPECT_EQ(result.Counts[static_cast<int>(CheckRule::Floating)], 2U);
  EXPECT_EQ(result.NodeFlags,
            (std::vector<std::uint8_t>{unsupported, 0, 0, 0, 0, 0, floating | unsupported, floating,
                                       floating | unsupported}));
  EXPECT_EQ(result.BeamFlags, (std::vector<std::uint8_t>{0, 0, 0, floating}));

  // With no tolerance, node 3 (0.0005 above the lowest) leaves the plate: its part floats.
  CheckOptions exact;
  exact.PlateTolerance = 0.0;
  EXPECT_EQ(CheckWith(lattice, exact).Counts[static_cast<int>(CheckRule::Floating)], 3U);
}

TEST(CheckRules, RefusesBadOptionsAndNonFiniteLattices) {
  LatticeNBModel lattice;
  lattice.AddNode(0, 0, 0, 0);
  lattice.AddNode(1, 0, 0, 1);
  lattice.AddBeam(0, 1, 0, 0.3, 0.3);
  CheckOptions zero;
  zero.BuildDirection = Vector{0, 0, 0};
  EXPECT_THROW(CheckWith(lattice, zero), CheckError);
  CheckOptions negative;
  negative.PlateTolerance = -1.0;
  EXPECT_THROW(CheckWith(lattice, negative), CheckError);
  lattice[1].X = std::nan("");
  try {
    CheckWith(lattice);
    FAIL() << "checked a node at NaN";
  } catch (const CheckError& error) {
    EXPECT_STREQ(error.what(), "node 1: its position or radius is not a finite number");
  }
}

TEST(CheckRules, StopsWhenAskedAndReportsItsStage) {
  class Stopper : public LatticeProgress::Interrupter {
  public:
    void start(const char* name) override { Started = name; }
    void end() override { ++Ended; }
    bool wasInterrupted(int) override { return true; }
    std::string Started;
    int Ended = 0;
  };
  LatticeNBModel lattice;
  for (std::uint32_t i = 0; i < 70000; ++i) {
    lattice.AddNode(i, 0, 0, i);
  }
  Stopper stopper;
  EXPECT_THROW(CheckLattice(lattice, TestProfile(), {}, stopper), LatticeProgress::Interrupted);
  EXPECT_EQ(stopper.Started, "checking");
  EXPECT_EQ(stopper.Ended, 1);
}
