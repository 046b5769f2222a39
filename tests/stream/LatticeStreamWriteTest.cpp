// What Stream writes: every value, its type and its label, for each kind of lattice, and what
// it leaves in the stream when it cannot tell the kind.
#include "LatticeStreamServices.h"
#include "LatticeStreamTestSupport.h"

#include "LatticeNBModelConstVisitor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace LatticeStreamTest;

TEST(LatticeStreamWrite, EmptyLatticeIsTagKindAndTwoZeroCounts) {
  const LatticeNBModel lattice;
  ZURMathStream stream;
  EXPECT_EQ(LatticeStreamServices::Stream(stream, lattice), S_OK);
  EXPECT_EQ(ValuesOf(stream), (std::vector<Value>{U16(4202), U16(0), U32(0), U32(0)}));
}

TEST(LatticeStreamWrite, TwoNodeLatticeIsItsSeventeenValues) {
  LatticeNBModel lattice;
  BuildTwoNodeLattice(lattice);
  ZURMathStream stream;
  EXPECT_EQ(LatticeStreamServices::Stream(stream, lattice), S_OK);
  EXPECT_EQ(ValuesOf(stream), TwoNodeValues());
}

TEST(LatticeStreamWrite, EmptyPatternLatticeIsTagKindAndFourZeroCounts) {
  const LatticePatternNBModel lattice;
  ZURMathStream stream;
  EXPECT_EQ(LatticeStreamServices::Stream(stream, lattice), S_OK);
  EXPECT_EQ(ValuesOf(stream),
            (std::vector<Value>{U16(4202), U16(1), U32(0), U32(0), U32(0), U32(0)}));
}

TEST(LatticeStreamWrite, PatternLatticeIsThePatternsBlockThenItsOwn) {
  LatticePatternNBModel lattice;
  BuildPatternLattice(lattice);
  ZURMathStream stream;
  EXPECT_EQ(LatticeStreamServices::Stream(stream, lattice), S_OK);
  EXPECT_EQ(ValuesOf(stream), PatternValues());
}

// Entries follow the vertex order and the order in which beams were accepted, not the ids; a
// refused beam is not written; a beam's own id leads its entry.
TEST(LatticeStreamWrite, EntriesFollowInsertionOrderNotIds) {
  LatticeNBModel lattice;
  lattice.AddNode(-1, 0.5, 1e300, 30);
  lattice.AddNode(2, 3, 4, 10);
  lattice.AddNode(5, 6, 7, 20);
  lattice.AddBeam(20, 10, 99, 1, 2);
  lattice.AddBeam(10, 20, 98, 3, 4); // refused: the two nodes are joined already
  lattice.AddBeam(30, 10, 5, 5, 6);
  ZURMathStream stream;
  ASSERT_EQ(LatticeStreamServices::Stream(stream, lattice), S_OK);
  EXPECT_EQ(ValuesOf(stream),
            (std::vector<Value>{U16(4202),  U16(0),  U32(3),  U32(2),  U32(30), F64(-1), F64(0.5),
                                F64(1e300), U32(10), F64(2),  F64(3),  F64(4),  U32(20), F64(5),
                                F64(6),     F64(7),  U32(99), U32(20), U32(10), F64(1),  F64(2),
                                U32(5),     U32(30), U32(10), F64(5),  F64(6)}));
}

// Records as they stand: changed through operator[], raised by SetMinRadius.
TEST(LatticeStreamWrite, RecordsAreWrittenAsTheyStand) {
  LatticeNBModel lattice;
  BuildTwoNodeLattice(lattice);
  lattice[LatticeNBModel::vertex_descriptor{1}].X = 8;
  lattice.SetMinRadius(0.4);
  ZURMathStream stream;
  ASSERT_EQ(LatticeStreamServices::Stream(stream, lattice), S_OK);
  std::vector<Value> expected = TwoNodeValues();
  expected[9] = F64(8);
  expected[16] = F64(0.4);
  EXPECT_EQ(ValuesOf(stream), expected);
}

// Stream appends: what the stream held before stays in front of the lattice.
TEST(LatticeStreamWrite, WritesAfterWhatTheStreamHolds) {
  ZURMathStream stream;
  stream.WriteDouble(3.5, "");
  LatticeNBModel lattice;
  ASSERT_EQ(LatticeStreamServices::Stream(stream, lattice), S_OK);
  EXPECT_EQ(ValuesOf(stream), (std::vector<Value>{F64(3.5), U16(4202), U16(0), U32(0), U32(0)}));
}

// Host models whose Accept does not lead the type visitor to one of the two kinds.
enum class AcceptBehaviour { ReturnsFailure, ReturnsOtherFailure, ReachesDefaultVisit, NoVisit };

class HostModel : public LatticeNBModel {
public:
  explicit HostModel(AcceptBehaviour behaviour) : Behaviour(behaviour) {
    BuildTwoNodeLattice(*this);
  }
  HRESULT Accept(LatticeNBModelConstVisitor& visitor) const override {
    switch (Behaviour) {
    case AcceptBehaviour::ReturnsFailure:
      return E_FAIL;
    case AcceptBehaviour::ReturnsOtherFailure:
      return E_INVALIDARG;
    case AcceptBehaviour::ReachesDefaultVisit:
      return visitor.VisitDefault(*this);
    case AcceptBehaviour::NoVisit:
      return S_OK;
    }
    return S_OK;
  }

private:
  AcceptBehaviour Behaviour;
};

struct UnknownKind {
  const char* Name;
  AcceptBehaviour Behaviour;
  HRESULT Expected;
  std::vector<Value> Written;
};

void PrintTo(const UnknownKind& c, std::ostream* os) {
  *os << c.Name;
}

class LatticeStreamUnknownKind : public testing::TestWithParam<UnknownKind> {};

TEST_P(LatticeStreamUnknownKind, StopsAfterTagOrKindWithTheFailure) {
  const UnknownKind& c = GetParam();
  const HostModel lattice(c.Behaviour);
  ZURMathStream stream;
  EXPECT_EQ(LatticeStreamServices::Stream(stream, lattice), c.Expected);
  EXPECT_EQ(ValuesOf(stream), c.Written);
}

INSTANTIATE_TEST_SUITE_P(
    HostModels, LatticeStreamUnknownKind,
    testing::Values(
        UnknownKind{"AcceptFails", AcceptBehaviour::ReturnsFailure, E_FAIL, {U16(4202)}},
        UnknownKind{"AcceptFailsOtherwise",
                    AcceptBehaviour::ReturnsOtherFailure,
                    E_INVALIDARG,
                    {U16(4202)}},
        UnknownKind{"DefaultVisit", AcceptBehaviour::ReachesDefaultVisit, E_FAIL, {U16(4202)}},
        UnknownKind{
            "SuccessWithoutVisit", AcceptBehaviour::NoVisit, E_FAIL, {U16(4202), U16(65535)}}),
    [](const testing::TestParamInfo<UnknownKind>& info) { return std::string(info.param.Name); });

} // namespace
