// Radii and bounding box: the sentinel values, the node box grown by the largest radius, and
// SetMinRadius raising node and beam radii.
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace lattice_test {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(Radii, NewModelHoldsTheExactSentinels) {
  const Model model;
  EXPECT_EQ(0x7FEFFFFFFFFFFFFFu, Bits(model.GetMinRadius()));
  EXPECT_EQ(0xFFEFFFFFFFFFFFFFu, Bits(model.GetMaxRadius()));
}

// A refused beam (ids never added) still folds its radii in, which lets a case set the largest
// radius without adding nodes or beams.
struct BoxCase {
  const char* name;
  std::vector<std::array<double, 3>> positions;
  std::vector<std::pair<double, double>> refusedRadii;
  double min[3];
  double max[3];
};

// Test names show the case, not its bytes.
void PrintTo(const BoxCase& c, std::ostream* os) {
  *os << c.name;
}

class BoundingBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoundingBox, IsTheNodeBoxGrownByTheLargestRadius) {
  const BoxCase& c = GetParam();
  Model model;
  std::uint32_t id = 1;
  for (const auto& p : c.positions) {
    model.AddNode(p[0], p[1], p[2], id++);
  }
  ::testing::internal::CaptureStdout();
  for (const auto& [startRadius, endRadius] : c.refusedRadii) {
    EXPECT_FALSE(model.AddBeam(1000, 1001, 1, startRadius, endRadius).second);
  }
  ::testing::internal::GetCapturedStdout();
  double lo[3];
  double hi[3];
  model.GetBoundingBox(lo, hi);
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_TRUE(SameDouble(c.min[axis], lo[axis])) << "minimum, axis " << axis;
    EXPECT_TRUE(SameDouble(c.max[axis], hi[axis])) << "maximum, axis " << axis;
  }
}

INSTANTIATE_TEST_SUITE_P(
    GetBoundingBox, BoundingBox,
    ::testing::Values(
        // DBL_MAX + DBL_MAX overflows.
        BoxCase{"NewModel", {}, {}, {kInf, kInf, kInf}, {-kInf, -kInf, -kInf}},
        // BoxMin + DBL_MAX rounds to DBL_MAX for every coordinate below 2^970 in magnitude: an
        // inverted box of the exact sentinels.
        BoxCase{"NodesWithoutRadius",
                {{0, 0, 0}, {10, 20, 30}},
                {},
                {DBL_MAX, DBL_MAX, DBL_MAX},
                {-DBL_MAX, -DBL_MAX, -DBL_MAX}},
        BoxCase{"LargeCoordinatesWithoutRadius",
                {{-9e291, 9e291, 0}},
                {},
                {DBL_MAX, DBL_MAX, DBL_MAX},
                {-DBL_MAX, -DBL_MAX, -DBL_MAX}},
        BoxCase{"NaNRadiusIsNoRadius",
                {{0, 0, 0}, {10, 20, 30}},
                {{kNaN, kNaN}},
                {DBL_MAX, DBL_MAX, DBL_MAX},
                {-DBL_MAX, -DBL_MAX, -DBL_MAX}},
        BoxCase{"GrownOnAllSidesByTheLargest",
                {{0, 0, 0}, {10, 20, 30}},
                {{1, 2}},
                {-2, -2, -2},
                {12, 22, 32}},
        BoxCase{"NegativeLargestShrinks",
                {{0, 0, 0}, {10, 20, 30}},
                {{-5, -3}},
                {3, 3, 3},
                {7, 17, 27}},
        BoxCase{
            "InfiniteRadius", {{0, 0, 0}}, {{kInf, 1}}, {-kInf, -kInf, -kInf}, {kInf, kInf, kInf}},
        // +inf is greater than the minimum's sentinel, which therefore stays: only the maximum
        // takes it.
        BoxCase{"InfiniteCoordinate", {{0, 0, kInf}}, {{1, 1}}, {-1, -1, DBL_MAX}, {1, 1, kInf}},
        BoxCase{"NaNCoordinate", {{1, kNaN, 1}}, {{1, 1}}, {0, kNaN, 0}, {2, kNaN, 2}},
        BoxCase{"RadiusWithoutNodes",
                {},
                {{1, 2}},
                {DBL_MAX, DBL_MAX, DBL_MAX},
                {-DBL_MAX, -DBL_MAX, -DBL_MAX}}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

// The lattice SetMinRadius works on: nodes 1 (0,0,0) and 2 (10,20,30) joined by beam 1 -> 2 of
// radii 1 and 2, and node 3 without beams. MinRadius 1, MaxRadius 2, node radii 1, 2, 0.
// Each case makes SetMinRadius calls in turn. MaxRadius only moves up, to a minimum above it,
// so that the box keeps holding the thickened beams; it never decreases.
struct MinRadiusCase {
  const char* name;
  std::vector<double> calls;
  double minRadius;
  double nodeRadii[3];
  double beamRadii[2];
  double maxRadius = 2.0;
};

// Test names show the case, not its bytes.
void PrintTo(const MinRadiusCase& c, std::ostream* os) {
  *os << c.name;
}

class SetMinRadius : public ::testing::TestWithParam<MinRadiusCase> {};

TEST_P(SetMinRadius, RaisesThinnerRadiiOnly) {
  const MinRadiusCase& c = GetParam();
  Model model;
  model.AddNode(0, 0, 0, 1);
  model.AddNode(10, 20, 30, 2);
  model.AddNode(5, 5, 5, 3);
  const auto beam = model.AddBeam(1, 2, 1, 1.0, 2.0);
  ASSERT_TRUE(beam.second);

  for (const double r : c.calls) {
    model.SetMinRadius(r);
  }

  EXPECT_TRUE(SameDouble(c.minRadius, model.GetMinRadius()));
  for (Vertex v = 0; v < 3; ++v) {
    EXPECT_TRUE(SameDouble(c.nodeRadii[v], model[v].Radius)) << "vertex " << v;
  }
  EXPECT_TRUE(SameDouble(c.beamRadii[0], model[beam.first].StartRadius));
  EXPECT_TRUE(SameDouble(c.beamRadii[1], model[beam.first].EndRadius));

  EXPECT_TRUE(SameDouble(c.maxRadius, model.GetMaxRadius()));
  double lo[3];
  double hi[3];
  model.GetBoundingBox(lo, hi);
  const double expectedLo[3] = {0 - c.maxRadius, 0 - c.maxRadius, 0 - c.maxRadius};
  const double expectedHi[3] = {10 + c.maxRadius, 20 + c.maxRadius, 30 + c.maxRadius};
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_TRUE(SameDouble(expectedLo[axis], lo[axis]));
    EXPECT_TRUE(SameDouble(expectedHi[axis], hi[axis]));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Radii, SetMinRadius,
    ::testing::Values(
        MinRadiusCase{"BetweenTheRadii", {1.5}, 1.5, {1.5, 2, 1.5}, {1.5, 2}},
        MinRadiusCase{"AboveEveryRadius", {5}, 5, {5, 5, 5}, {5, 5}, 5},
        // Lowering it again leaves MaxRadius where the raise put it.
        MinRadiusCase{"AboveThenBelow", {5, 0.5}, 0.5, {5, 5, 5}, {5, 5}, 5},
        MinRadiusCase{"BelowEveryBeamRadius", {0.5}, 0.5, {1, 2, 0.5}, {1, 2}},
        // Equal to the stored minimum: returns at once, even though node 3 is thinner.
        MinRadiusCase{"EqualIsANoOp", {1.0}, 1.0, {1, 2, 0}, {1, 2}},
        MinRadiusCase{"LoweringRaisesNothingBack", {1.5, 0.5}, 0.5, {1.5, 2, 1.5}, {1.5, 2}},
        MinRadiusCase{"NegativeZeroEqualsPositiveZero", {0.0, -0.0}, 0.0, {1, 2, 0}, {1, 2}},
        MinRadiusCase{"PositiveZeroEqualsNegativeZero", {-0.0, 0.0}, -0.0, {1, 2, 0}, {1, 2}},
        MinRadiusCase{"NaNOnlyReplacesTheMinimum", {kNaN}, kNaN, {1, 2, 0}, {1, 2}},
        // NaN never compares equal, so the next call proceeds.
        MinRadiusCase{"AfterNaNTheNextCallProceeds", {kNaN, 1.0}, 1.0, {1, 2, 1}, {1, 2}},
        MinRadiusCase{"NaNTwice", {kNaN, kNaN}, kNaN, {1, 2, 0}, {1, 2}},
        MinRadiusCase{"Infinite", {kInf}, kInf, {kInf, kInf, kInf}, {kInf, kInf}, kInf},
        MinRadiusCase{"MinusInfinite", {-kInf}, -kInf, {1, 2, 0}, {1, 2}}),
    [](const ::testing::TestParamInfo<MinRadiusCase>& info) {
      return std::string(info.param.name);
    });

// On a model that has not folded any radius the stored minimum is DBL_MAX: asking for DBL_MAX
// changes nothing, anything else raises the nodes.
TEST(Radii, SetMinRadiusAgainstTheSentinel) {
  Model empty;
  empty.SetMinRadius(DBL_MAX);
  EXPECT_EQ(0x7FEFFFFFFFFFFFFFu, Bits(empty.GetMinRadius()));
  EXPECT_EQ(0xFFEFFFFFFFFFFFFFu, Bits(empty.GetMaxRadius()));

  Model nodesOnly;
  nodesOnly.AddNode(0, 0, 0, 1);
  nodesOnly.SetMinRadius(DBL_MAX);
  EXPECT_TRUE(SameDouble(0.0, nodesOnly[Vertex{0}].Radius));
  nodesOnly.SetMinRadius(0.5);
  EXPECT_TRUE(SameDouble(0.5, nodesOnly.GetMinRadius()));
  EXPECT_TRUE(SameDouble(0.5, nodesOnly[Vertex{0}].Radius));
  EXPECT_EQ(0xFFEFFFFFFFFFFFFFu, Bits(nodesOnly.GetMaxRadius()));
}

// SetMinRadius acts on what exists at the call: a thinner beam added later keeps its radii and
// takes the minimum down again; a NaN minimum is never replaced by folding.
TEST(Radii, LaterBeamsFoldIntoTheMinimumAgain) {
  Model model;
  model.AddNode(0, 0, 0, 1);
  model.AddNode(1, 0, 0, 2);
  model.AddNode(2, 0, 0, 3);
  const auto first = model.AddBeam(1, 2, 1, 1.0, 2.0);
  model.SetMinRadius(5);
  const auto later = model.AddBeam(2, 3, 2, 0.5, 3.0);
  ASSERT_TRUE(later.second);
  EXPECT_TRUE(SameDouble(0.5, model.GetMinRadius()));
  // The first beam is 5 thick now, and the thinner later one does not lower MaxRadius.
  EXPECT_TRUE(SameDouble(5.0, model.GetMaxRadius()));
  EXPECT_TRUE(SameDouble(5.0, model[first.first].EndRadius));
  EXPECT_TRUE(SameDouble(0.5, model[later.first].StartRadius));
  EXPECT_TRUE(SameDouble(3.0, model[later.first].EndRadius));
  // Node 3 existed at the call and was raised to 5; the thinner beam does not lower it.
  EXPECT_TRUE(SameDouble(5.0, model[Vertex{2}].Radius));

  model.SetMinRadius(kNaN);
  ASSERT_TRUE(model.AddBeam(3, 1, 3, 0.1, 0.2).second);
  EXPECT_TRUE(SameDouble(kNaN, model.GetMinRadius()));
}

} // namespace
} // namespace lattice_test
