// What UnStream reads: the kind it creates, what the model holds and rebuilds, the failures it
// reports, how many values each consumes, and who owns the model when the stream gives out.
#include "LatticeStreamServices.h"
#include "LatticeStreamTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace LatticeStreamTest;
using Kind = LatticeNBModelTypeVisitor::LatticeType;

const char* const RefusedBeamLine = "Error in LatticeModel::AddEdge, Edge with incorrect node "
                                    "provided, check that you graph is not corrupted.\n";

// UnStream with a null pointer, the model (if any) owned by the result.
struct Reading {
  HRESULT Result;
  std::unique_ptr<LatticeNBModel> Lattice;
};

Reading Read(ZURMathStream& stream) {
  LatticeNBModel* lattice = nullptr;
  const HRESULT result = LatticeStreamServices::UnStream(stream, lattice);
  return {result, std::unique_ptr<LatticeNBModel>(lattice)};
}

// Reads a stream that must make UnStream throw, and returns the stream error's reason; the model
// UnStream handed over, if any, is left in lattice.
ZURMathStreamError::Reason FailedReadReason(ZURMathStream& stream, LatticeNBModel*& lattice) {
  try {
    LatticeStreamServices::UnStream(stream, lattice);
  } catch (const ZURMathStreamError& error) {
    return error.GetReason();
  }
  ADD_FAILURE() << "UnStream returned";
  return ZURMathStreamError::Reason::EndOfData;
}

// Writes and reads back, through the stream services alone.
std::unique_ptr<LatticeNBModel> RoundTrip(const LatticeNBModel& lattice) {
  ZURMathStream stream;
  EXPECT_EQ(LatticeStreamServices::Stream(stream, lattice), S_OK);
  Reading reading = Read(stream);
  EXPECT_EQ(reading.Result, S_OK);
  EXPECT_TRUE(stream.AtEnd());
  return std::move(reading.Lattice);
}

TEST(LatticeStreamRead, EmptyLatticeComesBackAsANewEmptyPlainModel) {
  ZURMathStream stream = StreamOf({U16(4202), U16(0), U32(0), U32(0)});
  const Reading reading = Read(stream);
  ASSERT_EQ(reading.Result, S_OK);
  ASSERT_NE(reading.Lattice, nullptr);
  EXPECT_EQ(KindOf(*reading.Lattice), LatticeNBModelTypeVisitor::BaseLattice);
  EXPECT_EQ(reading.Lattice->NumNodes(), 0u);
  EXPECT_EQ(reading.Lattice->NumBeams(), 0u);
  EXPECT_EQ(reading.Lattice->GetMinRadius(), DBL_MAX);
  EXPECT_EQ(reading.Lattice->GetMaxRadius(), -DBL_MAX);
  EXPECT_EQ(stream.ReadPosition(), 4u);
}

TEST(LatticeStreamRead, SeventeenValuesGiveTheTwoNodeLattice) {
  ZURMathStream stream = StreamOf(TwoNodeValues());
  const Reading reading = Read(stream);
  ASSERT_EQ(reading.Result, S_OK);
  const LatticeNBModel& lattice = *reading.Lattice;
  EXPECT_EQ(KindOf(lattice), LatticeNBModelTypeVisitor::BaseLattice);
  EXPECT_EQ(stream.ReadPosition(), 17u);
  ASSERT_EQ(lattice.NumNodes(), 2u);
  ASSERT_EQ(lattice.NumBeams(), 1u);
  EXPECT_EQ(lattice.GetMinRadius(), 0.25);
  EXPECT_EQ(lattice.GetMaxRadius(), 0.5);
  EXPECT_EQ(lattice.NodeSupId(), 9u);
  EXPECT_EQ(lattice.BeamSupId(), 4u);

  const LatticeNBModel::Node<double>& first = lattice[lattice.GetNodeFromId(7)];
  const LatticeNBModel::Node<double>& second = lattice[lattice.GetNodeFromId(9)];
  EXPECT_EQ(lattice.GetNodeFromId(7), 0u);
  EXPECT_EQ(lattice.GetNodeFromId(9), 1u);
  EXPECT_EQ(first.Radius, 0.5);
  EXPECT_EQ(second.Radius, 0.25);
  EXPECT_EQ((std::vector<double>{second.X, second.Y, second.Z}), (std::vector<double>{1, 2, 3}));

  const std::pair<LatticeNBModel::edge_descriptor, bool> beam = lattice.GetBeamFromNodeIds(7, 9);
  ASSERT_TRUE(beam.second);
  EXPECT_EQ(lattice[beam.first].Id, 4u);
  EXPECT_EQ(lattice[beam.first].StartRadius, 0.5);
  EXPECT_EQ(lattice[beam.first].EndRadius, 0.25);

  double lo[3];
  double hi[3];
  lattice.GetBoundingBox(lo, hi);
  EXPECT_EQ((std::vector<double>{lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]}),
            (std::vector<double>{-0.5, -0.5, -0.5, 1.5, 2.5, 3.5}));
}

TEST(LatticeStreamRead, EmptyPatternLatticeComesBackAsAPatternModel) {
  ZURMathStream stream = StreamOf({U16(4202), U16(1), U32(0), U32(0), U32(0), U32(0)});
  const Reading reading = Read(stream);
  ASSERT_EQ(reading.Result, S_OK);
  EXPECT_EQ(KindOf(*reading.Lattice), LatticeNBModelTypeVisitor::PatternLattice);
  const auto& lattice = dynamic_cast<const LatticePatternNBModel&>(*reading.Lattice);
  EXPECT_EQ(lattice.NumNodes(), 0u);
  EXPECT_EQ(lattice.GetPattern().NumNodes(), 0u);
  EXPECT_EQ(stream.ReadPosition(), 6u);
}

// The first block fills the pattern, the second the own part, stamps as plain nodes and beams.
TEST(LatticeStreamRead, PatternLatticeComesBackWithPatternAndStamps) {
  ZURMathStream stream = StreamOf(PatternValues());
  const Reading reading = Read(stream);
  ASSERT_EQ(reading.Result, S_OK);
  ASSERT_EQ(KindOf(*reading.Lattice), LatticeNBModelTypeVisitor::PatternLattice);
  const auto& lattice = dynamic_cast<const LatticePatternNBModel&>(*reading.Lattice);
  EXPECT_TRUE(stream.AtEnd());

  const LatticeNBModel& pattern = lattice.GetPattern();
  EXPECT_EQ(pattern.NumNodes(), 2u);
  EXPECT_EQ(pattern.NumBeams(), 1u);
  EXPECT_TRUE(pattern.GetBeamFromNodeIds(0, 1).second);

  ASSERT_EQ(lattice.NumNodes(), 4u);
  ASSERT_EQ(lattice.NumBeams(), 2u);
  EXPECT_EQ(lattice.NodeSupId(), 4u);
  EXPECT_EQ(lattice.BeamSupId(), 2u);
  EXPECT_EQ(lattice[lattice.GetNodeFromId(3)].X, 20.0);
  EXPECT_EQ(lattice[lattice.GetBeamFromNodeIds(3, 4).first].Id, 2u);
  EXPECT_EQ(lattice.GetNbConnectedComponents(), 2);

  // Written again, it gives the very same values.
  ZURMathStream again;
  EXPECT_EQ(LatticeStreamServices::Stream(again, lattice), S_OK);
  EXPECT_EQ(ValuesOf(again), PatternValues());
}

TEST(LatticeStreamRead, NonNullOutputIsRefusedWithTheMessageAndNothingRead) {
  ZURMathStream stream = StreamOf(TwoNodeValues());
  LatticeNBModel existing;
  existing.AddNode(1, 1, 1, 3);
  LatticeNBModel* lattice = &existing;

  HRESULT result = S_OK;
  std::string output;
  {
    const CapturedOutput captured;
    result = LatticeStreamServices::UnStream(stream, lattice);
    // Read before anything here flushes: the line is there only if UnStream flushed it.
    output = captured.Text();
  }
  EXPECT_EQ(result, E_INVALIDARG);
  EXPECT_EQ(output,
            "Error in LatticeStreamServices::UnStream, provided oLattice is not a nullptr.\n");
  EXPECT_EQ(stream.ReadPosition(), 0u);
  EXPECT_EQ(lattice, &existing);
  EXPECT_EQ(existing.NumNodes(), 1u);
  EXPECT_EQ(existing.NumBeams(), 0u);
}

// Header refusals: the result, the values consumed, and no model.
struct BadHeader {
  const char* Name;
  std::vector<Value> Values;
  std::size_t Consumed;
};

void PrintTo(const BadHeader& c, std::ostream* os) {
  *os << c.Name;
}

class LatticeStreamBadHeader : public testing::TestWithParam<BadHeader> {};

TEST_P(LatticeStreamBadHeader, FailsAfterTheValuesReadAndCreatesNothing) {
  const BadHeader& c = GetParam();
  ZURMathStream stream = StreamOf(c.Values);
  LatticeNBModel* lattice = nullptr;
  EXPECT_EQ(LatticeStreamServices::UnStream(stream, lattice), E_FAIL);
  EXPECT_EQ(lattice, nullptr);
  EXPECT_EQ(stream.ReadPosition(), c.Consumed);
  delete lattice;
}

INSTANTIATE_TEST_SUITE_P(
    Headers, LatticeStreamBadHeader,
    testing::Values(BadHeader{"TagZero", {U16(0), U16(0), U32(0), U32(0)}, 1},
                    BadHeader{"TagOneOff", {U16(4203), U16(0), U32(0), U32(0)}, 1},
                    BadHeader{"KindTwo", {U16(4202), U16(2), U32(0), U32(0)}, 2},
                    BadHeader{"KindUndefined", {U16(4202), U16(65535), U32(0), U32(0)}, 2}),
    [](const testing::TestParamInfo<BadHeader>& info) { return std::string(info.param.Name); });

// Entries are not checked: a beam at an unknown id and a parallel beam are refused by AddBeam,
// the first with its message line, and reading carries on.
TEST(LatticeStreamRead, RefusedBeamsAreLeftOutAndReadingGoesOn) {
  ZURMathStream stream = StreamOf({U16(4202), U16(0), U32(2), U32(3), U32(1), F64(0),
                                   F64(0),    F64(0), U32(2), F64(1), F64(0), F64(0),
                                   U32(10),   U32(1), U32(3), F64(1), F64(1), // node 3 is unknown
                                   U32(11),   U32(1), U32(2), F64(1), F64(1), U32(12),
                                   U32(2),    U32(1), F64(9), F64(9)}); // parallel to 11
  Reading reading;
  std::string output;
  {
    const CapturedOutput captured;
    reading = Read(stream);
    output = captured.Text();
  }
  ASSERT_EQ(reading.Result, S_OK);
  EXPECT_EQ(output, RefusedBeamLine);
  EXPECT_TRUE(stream.AtEnd());
  const LatticeNBModel& lattice = *reading.Lattice;
  EXPECT_EQ(lattice.NumBeams(), 1u);
  EXPECT_EQ(lattice.BeamSupId(), 11u);
  // AddBeam folds the radii of refused beams in too.
  EXPECT_EQ(lattice.GetMaxRadius(), 9.0);
}

// Values that a careful reader might refuse reach AddNode and AddBeam unchanged.
TEST(LatticeStreamRead, IdsCoordinatesAndRadiiAreTakenAsTheyCome) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  ZURMathStream stream = StreamOf({U16(4202), U16(0), U32(2), U32(1), U32(0), F64(nan), F64(-inf),
                                   F64(-0.0), U32(1000), F64(1), F64(2), F64(3), U32(4294967295u),
                                   U32(1000), U32(0), F64(-1), F64(inf)});
  const Reading reading = Read(stream);
  ASSERT_EQ(reading.Result, S_OK);
  const LatticeNBModel& lattice = *reading.Lattice;
  EXPECT_EQ(lattice.NodeSupId(), 1000u);
  EXPECT_EQ(lattice.BeamSupId(), 4294967295u);
  EXPECT_EQ(lattice.GetMinRadius(), -1.0);
  EXPECT_EQ(lattice.GetMaxRadius(), inf);
  EXPECT_TRUE(std::isnan(lattice[LatticeNBModel::vertex_descriptor{0}].X));
}

// MinRadius and MaxRadius are rebuilt from the radii written, not carried over.
struct MinRadiusCase {
  double SetTo;
  double MinRead;
  double MaxRead;
};

class LatticeStreamRebuiltRadii : public testing::TestWithParam<MinRadiusCase> {};

TEST_P(LatticeStreamRebuiltRadii, FollowTheRadiiWritten) {
  const MinRadiusCase& c = GetParam();
  LatticeNBModel lattice;
  lattice.AddNode(0, 0, 0, 1);
  lattice.AddNode(1, 0, 0, 2);
  lattice.AddNode(0, 4, 0, 3); // no beam at this node
  lattice.AddBeam(1, 2, 1, 1, 2);
  lattice.SetMinRadius(c.SetTo);

  const std::unique_ptr<LatticeNBModel> read = RoundTrip(lattice);
  EXPECT_EQ(read->GetMinRadius(), c.MinRead);
  EXPECT_EQ(read->GetMaxRadius(), c.MaxRead);
  EXPECT_EQ((*read)[read->GetNodeFromId(3)].Radius, 0.0);
  double lo[3];
  double hi[3];
  read->GetBoundingBox(lo, hi);
  EXPECT_EQ(lo[0], -c.MaxRead);
  EXPECT_EQ(hi[1], 4 + c.MaxRead);
}

INSTANTIATE_TEST_SUITE_P(SetMinRadius, LatticeStreamRebuiltRadii,
                         testing::Values(MinRadiusCase{5, 5, 5}, MinRadiusCase{0.5, 1, 2}));

// A repeated node id leads to its last node before any beam is read, so the beam moves there.
TEST(LatticeStreamRead, BeamAtARepeatedIdIsAttachedToItsLastNode) {
  LatticeNBModel lattice;
  lattice.AddNode(0, 0, 0, 5);
  lattice.AddNode(1, 0, 0, 6);
  lattice.AddBeam(5, 6, 1, 0.5, 0.25);
  lattice.AddNode(2, 0, 0, 5);
  ASSERT_EQ(lattice.GetNodes(*lattice.GetBeams().first).first, 0u);

  const std::unique_ptr<LatticeNBModel> read = RoundTrip(lattice);
  ASSERT_EQ(read->NumNodes(), 3u);
  ASSERT_EQ(read->NumBeams(), 1u);
  const std::pair<std::size_t, std::size_t> ends = read->GetNodes(*read->GetBeams().first);
  EXPECT_EQ(ends.first, 2u);
  EXPECT_EQ(ends.second, 1u);
  EXPECT_EQ((*read)[LatticeNBModel::vertex_descriptor{0}].Radius, 0.0);
  EXPECT_EQ((*read)[LatticeNBModel::vertex_descriptor{2}].Radius, 0.5);
  EXPECT_EQ(read->GetOutEdges(0).first, read->GetOutEdges(0).second);
}

// A stream that ends early: the stream's error leaves UnStream, and the model made before the
// blocks were read is the caller's, holding what was read.
TEST(LatticeStreamRead, StreamEndingEarlyLeavesThePartlyFilledModelWithTheCaller) {
  const std::vector<Value> all = TwoNodeValues();
  for (std::size_t kept = 0; kept < all.size(); ++kept) {
    SCOPED_TRACE("values kept: " + std::to_string(kept));
    ZURMathStream stream =
        StreamOf(std::vector<Value>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(kept)));
    LatticeNBModel* lattice = nullptr;
    EXPECT_EQ(FailedReadReason(stream, lattice), ZURMathStreamError::Reason::EndOfData);
    EXPECT_EQ(stream.ReadPosition(), kept);
    if (kept < 2) {
      EXPECT_EQ(lattice, nullptr);
    } else {
      ASSERT_NE(lattice, nullptr);
      EXPECT_EQ(KindOf(*lattice), LatticeNBModelTypeVisitor::BaseLattice);
      EXPECT_EQ(lattice->NumNodes(), kept >= 12 ? 2u : kept >= 8 ? 1u : 0u);
      EXPECT_EQ(lattice->NumBeams(), 0u);
    }
    delete lattice;
  }
}

// A node count far beyond the values present (here 4294967295 nodes, 88 bytes of vertex each,
// announced by a 17-value stream) must end with the stream's error where the values stop fitting,
// never with an allocation made for the count.
TEST(LatticeStreamRead, NodeCountBeyondTheValuesPresentEndsWithTheStreamError) {
  std::vector<Value> values = TwoNodeValues();
  values[2] = U32(4294967295u);
  ZURMathStream stream = StreamOf(values);
  LatticeNBModel* lattice = nullptr;
  EXPECT_EQ(FailedReadReason(stream, lattice), ZURMathStreamError::Reason::TypeMismatch);
  const std::unique_ptr<LatticeNBModel> owned(lattice);
  ASSERT_NE(owned, nullptr);
  // The two nodes are added; the beam's values, read as a third node, stop at its second id.
  EXPECT_EQ(owned->NumNodes(), 2u);
  EXPECT_EQ(stream.ReadPosition(), 13u);
}

TEST(LatticeStreamRead, ValueOfTheWrongTypeInTheOwnPartLeavesThePatternModelWithTheCaller) {
  std::vector<Value> values = PatternValues();
  values[17] = U16(4); // the own part's node count, as the wrong type
  ZURMathStream stream = StreamOf(values);
  LatticeNBModel* lattice = nullptr;
  EXPECT_EQ(FailedReadReason(stream, lattice), ZURMathStreamError::Reason::TypeMismatch);
  EXPECT_EQ(stream.ReadPosition(), 17u);
  ASSERT_NE(lattice, nullptr);
  const std::unique_ptr<LatticeNBModel> owned(lattice);
  ASSERT_EQ(KindOf(*owned), LatticeNBModelTypeVisitor::PatternLattice);
  EXPECT_EQ(dynamic_cast<const LatticePatternNBModel&>(*owned).GetPattern().NumBeams(), 1u);
  EXPECT_EQ(owned->NumNodes(), 0u);
}

// Two lattices in one stream are read one after the other.
TEST(LatticeStreamRead, ReadsOneLatticeAndStopsAfterIt) {
  LatticeNBModel first;
  BuildTwoNodeLattice(first);
  LatticePatternNBModel second;
  BuildPatternLattice(second);
  ZURMathStream stream;
  ASSERT_EQ(LatticeStreamServices::Stream(stream, first), S_OK);
  ASSERT_EQ(LatticeStreamServices::Stream(stream, second), S_OK);

  const Reading one = Read(stream);
  EXPECT_EQ(one.Result, S_OK);
  EXPECT_EQ(stream.ReadPosition(), 17u);
  EXPECT_EQ(KindOf(*one.Lattice), LatticeNBModelTypeVisitor::BaseLattice);
  const Reading two = Read(stream);
  EXPECT_EQ(two.Result, S_OK);
  EXPECT_EQ(KindOf(*two.Lattice), LatticeNBModelTypeVisitor::PatternLattice);
  EXPECT_TRUE(stream.AtEnd());
}

} // namespace
