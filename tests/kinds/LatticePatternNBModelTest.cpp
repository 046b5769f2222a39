// The pattern lattice: what AddPattern stamps into the own part (ids, positions, radii), how
// the offsets follow the own part's sup ids, and how the pattern stays apart from the own part.
#include "LatticePatternNBModel.h"
#include "LatticeNBModel.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Model = LatticeNBModel;

// A node as the model holds it, in vertex order.
struct NodeView {
  std::uint32_t Id;
  double X, Y, Z, Radius;
  // Compares doubles exactly, with no tolerance. The expected positions are sums of small whole
  // numbers and the radii are copied, so no rounding enters.
  bool operator==(const NodeView& o) const {
    return Id == o.Id && X == o.X && Y == o.Y && Z == o.Z && Radius == o.Radius;
  }
};
std::ostream& operator<<(std::ostream& os, const NodeView& n) {
  return os << "{id " << n.Id << " at (" << n.X << ", " << n.Y << ", " << n.Z << ") r " << n.Radius
            << "}";
}

// A beam as the model holds it, in edge-list order: the node ids of the vertices its edge
// joins, then its record.
struct BeamView {
  // The first pair comes from the graph edge, StartId and EndId from the stored record. They are
  // kept apart because a host can edit a record without moving its edge.
  std::uint32_t SourceNodeId, TargetNodeId;
  std::uint32_t Id, StartId, EndId;
  double StartRadius, EndRadius;
  bool operator==(const BeamView& o) const {
    return SourceNodeId == o.SourceNodeId && TargetNodeId == o.TargetNodeId && Id == o.Id &&
           StartId == o.StartId && EndId == o.EndId && StartRadius == o.StartRadius &&
           EndRadius == o.EndRadius;
  }
};
std::ostream& operator<<(std::ostream& os, const BeamView& b) {
  return os << "{beam " << b.Id << " joins " << b.SourceNodeId << "-" << b.TargetNodeId
            << " record " << b.StartId << "->" << b.EndId << " r " << b.StartRadius << ", "
            << b.EndRadius << "}";
}

// The position in the result equals the vertex index, so NodesOf(model)[2] describes the same node
// as model[2].
std::vector<NodeView> NodesOf(const Model& model) {
  std::vector<NodeView> nodes;
  Model::vertex_iterator v, end;
  for (boost::tie(v, end) = model.GetNodes(); v != end; ++v) {
    const Model::Node<double>& n = model[*v];
    nodes.push_back({n.Id, n.X, n.Y, n.Z, n.Radius});
  }
  return nodes;
}

// GetNodes on an edge yields the two vertex indices, source first. They are turned into node ids
// here because an id and an index usually differ.
std::vector<BeamView> BeamsOf(const Model& model) {
  std::vector<BeamView> beams;
  Model::edge_iterator e, end;
  for (boost::tie(e, end) = model.GetBeams(); e != end; ++e) {
    const std::pair<std::size_t, std::size_t> ends = model.GetNodes(*e);
    const Model::Beam<double>& b = model[*e];
    beams.push_back({model[ends.first].Id, model[ends.second].Id, b.Id, b.StartId, b.EndId,
                     b.StartRadius, b.EndRadius});
  }
  return beams;
}

std::vector<std::uint32_t> NodeIdsOf(const Model& model) {
  std::vector<std::uint32_t> ids;
  for (const NodeView& n : NodesOf(model)) {
    ids.push_back(n.Id);
  }
  return ids;
}

std::vector<std::uint32_t> BeamIdsOf(const Model& model) {
  std::vector<std::uint32_t> ids;
  for (const BeamView& b : BeamsOf(model)) {
    ids.push_back(b.Id);
  }
  return ids;
}

// Everything AddPattern may move besides the graph itself.
struct DerivedValues {
  std::uint32_t NumNodes, NumBeams, NodeSupId, BeamSupId;
  double MinRadius, MaxRadius;
  double BoxMin[3], BoxMax[3];
};

// The values are listed in member order, as aggregate initialization needs. The box arrays start
// at zero and are then filled by GetBoundingBox.
DerivedValues DerivedOf(const Model& model) {
  DerivedValues d{model.NumNodes(),
                  model.NumBeams(),
                  model.NodeSupId(),
                  model.BeamSupId(),
                  model.GetMinRadius(),
                  model.GetMaxRadius(),
                  {},
                  {}};
  model.GetBoundingBox(d.BoxMin, d.BoxMax);
  return d;
}

// Exact comparison also covers an empty model, whose radius extremes are DBL_MAX and -DBL_MAX.
void ExpectSameDerived(const DerivedValues& actual, const DerivedValues& expected) {
  EXPECT_EQ(actual.NumNodes, expected.NumNodes);
  EXPECT_EQ(actual.NumBeams, expected.NumBeams);
  EXPECT_EQ(actual.NodeSupId, expected.NodeSupId);
  EXPECT_EQ(actual.BeamSupId, expected.BeamSupId);
  EXPECT_EQ(actual.MinRadius, expected.MinRadius);
  EXPECT_EQ(actual.MaxRadius, expected.MaxRadius);
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_EQ(actual.BoxMin[axis], expected.BoxMin[axis]) << "axis " << axis;
    EXPECT_EQ(actual.BoxMax[axis], expected.BoxMax[axis]) << "axis " << axis;
  }
}

// Gives each test an empty pattern lattice and a reference to its pattern. Tests build the pattern
// through that reference, stamp it, and read the own part from lattice.
class PatternLatticeTest : public testing::Test {
protected:
  // Pattern of the worked example: nodes 0 and 1 a unit apart on x, joined by beam 0.
  void BuildUnitBeamPattern() {
    pattern.AddNode(0, 0, 0, 0);
    pattern.AddNode(1, 0, 0, 1);
    pattern.AddBeam(0, 1, 0, 0.1, 0.2);
  }

  // AddPattern, failing the test if anything reaches standard output.
  void Stamp(double dx, double dy, double dz) {
    // Each capture must be closed by GetCapturedStdout before the next one starts, so AddPattern
    // is the single call in between.
    testing::internal::CaptureStdout();
    lattice.AddPattern(dx, dy, dz);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  }

  LatticePatternNBModel lattice;
  // Refers into lattice, so it must stay declared after it: members are initialized in declaration
  // order.
  LatticeNBModel& pattern = lattice.GetPattern();
};

// A stamp adds the own part's sup id plus 1 to the pattern's ids. The first starts from sup id 0,
// so nodes 0 and 1 become 1 and 2; the second starts from 2, so they become 3 and 4. Beam 0
// becomes 1 and then 2 in the same way.
TEST_F(PatternLatticeTest, WorkedExampleStampsTwoShiftedCopies) {
  BuildUnitBeamPattern();

  Stamp(10, 0, 0);
  // Even on an empty own part the offset is 1 and not 0, because the sup id of an empty model
  // reads 0, just as if id 0 were taken.
  EXPECT_EQ(NodesOf(lattice), (std::vector<NodeView>{{1, 10, 0, 0, 0.1}, {2, 11, 0, 0, 0.2}}));
  EXPECT_EQ(BeamsOf(lattice), (std::vector<BeamView>{{1, 2, 1, 1, 2, 0.1, 0.2}}));
  EXPECT_EQ(lattice.NodeSupId(), 2u);
  EXPECT_EQ(lattice.BeamSupId(), 1u);

  Stamp(20, 0, 0);
  EXPECT_EQ(NodesOf(lattice),
            (std::vector<NodeView>{
                {1, 10, 0, 0, 0.1}, {2, 11, 0, 0, 0.2}, {3, 20, 0, 0, 0.1}, {4, 21, 0, 0, 0.2}}));
  EXPECT_EQ(BeamsOf(lattice),
            (std::vector<BeamView>{{1, 2, 1, 1, 2, 0.1, 0.2}, {3, 4, 2, 3, 4, 0.1, 0.2}}));
  EXPECT_EQ(lattice.NumNodes(), 4u);
  EXPECT_EQ(lattice.NumBeams(), 2u);
  EXPECT_EQ(lattice.NodeSupId(), 4u);
  EXPECT_EQ(lattice.BeamSupId(), 2u);
  EXPECT_EQ(lattice.GetMinRadius(), 0.1);
  EXPECT_EQ(lattice.GetMaxRadius(), 0.2);
  double boxMin[3], boxMax[3];
  lattice.GetBoundingBox(boxMin, boxMax);
  // The box is widened on all sides by the largest radius and not by the radius of the outermost
  // node: 10 - 0.2 = 9.8 although the node at x = 10 has radius 0.1, and 21 + 0.2 = 21.2.
  EXPECT_DOUBLE_EQ(boxMin[0], 9.8);
  EXPECT_DOUBLE_EQ(boxMax[0], 21.2);
  EXPECT_DOUBLE_EQ(boxMin[1], -0.2);
  EXPECT_DOUBLE_EQ(boxMax[2], 0.2);

  // Stamped ids are looked up like any others, and each copy is a part of its own.
  EXPECT_EQ(lattice.GetNodeFromId(3), 2u);
  // Asked in the reverse of the stamped order, since a beam is found from either end.
  EXPECT_TRUE(lattice.GetBeamFromNodeIds(4, 3).second);
  EXPECT_FALSE(lattice.GetBeamFromNodeIds(2, 3).second);
  EXPECT_EQ(lattice.GetNbConnectedComponents(), 2);

  // The pattern is read, never written.
  EXPECT_EQ(NodesOf(pattern), (std::vector<NodeView>{{0, 0, 0, 0, 0.1}, {1, 1, 0, 0, 0.2}}));
  EXPECT_EQ(BeamsOf(pattern), (std::vector<BeamView>{{0, 1, 0, 0, 1, 0.1, 0.2}}));
  EXPECT_EQ(pattern.NodeSupId(), 1u);
  EXPECT_EQ(pattern.BeamSupId(), 0u);
}

// Two stamps, optionally with direct additions to the own part between them. Pattern beam i
// joins pattern nodes i and i + 1; the direct beam is a loop at the direct node.
struct OffsetCase {
  // The lists must fit together: patternNodeIds needs at least one entry more than patternBeamIds,
  // and directBeamId is used only when directNodeId is set.
  const char* name;
  std::vector<std::uint32_t> patternNodeIds;
  std::vector<std::uint32_t> patternBeamIds;
  std::optional<std::uint32_t> directNodeId;
  std::optional<std::uint32_t> directBeamId;
  std::vector<std::uint32_t> firstNodeIds, firstBeamIds;
  std::vector<std::uint32_t> secondNodeIds, secondBeamIds;
  std::uint32_t finalNodeSupId, finalBeamSupId;
};

void PrintTo(const OffsetCase& c, std::ostream* os) {
  *os << c.name;
}

// The fixture already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class PatternOffsets : public PatternLatticeTest, public testing::WithParamInterface<OffsetCase> {};

std::vector<std::uint32_t> Concat(std::vector<std::uint32_t> a,
                                  const std::vector<std::uint32_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Checks ids after the first stamp, and again after the optional direct additions and a second
// stamp, so both the offset and the append order are covered.
TEST_P(PatternOffsets, FollowTheOwnPartsSupIds) {
  const OffsetCase& c = GetParam();
  for (std::size_t i = 0; i < c.patternNodeIds.size(); ++i) {
    pattern.AddNode(static_cast<double>(i), 0, 0, c.patternNodeIds[i]);
  }
  for (std::size_t i = 0; i < c.patternBeamIds.size(); ++i) {
    // An assertion, since a refused pattern beam would make the expected beam lists below
    // meaningless.
    ASSERT_TRUE(
        pattern.AddBeam(c.patternNodeIds[i], c.patternNodeIds[i + 1], c.patternBeamIds[i], 0.5, 0.5)
            .second);
  }

  Stamp(0, 0, 0);
  EXPECT_EQ(NodeIdsOf(lattice), c.firstNodeIds);
  EXPECT_EQ(BeamIdsOf(lattice), c.firstBeamIds);

  std::vector<std::uint32_t> directNodes, directBeams;
  if (c.directNodeId) {
    lattice.AddNode(-1, -1, -1, *c.directNodeId);
    directNodes.push_back(*c.directNodeId);
    if (c.directBeamId) {
      // A loop needs no second node, so this raises the beam sup id without adding another node id
      // to the expected list.
      ASSERT_TRUE(lattice.AddBeam(*c.directNodeId, *c.directNodeId, *c.directBeamId, 1, 1).second);
      directBeams.push_back(*c.directBeamId);
    }
  }

  Stamp(100, 0, 0);
  // New nodes and beams go to the end, so the first stamp's ids keep their places and the direct
  // ones sit between the two stamps.
  EXPECT_EQ(NodeIdsOf(lattice), Concat(Concat(c.firstNodeIds, directNodes), c.secondNodeIds));
  EXPECT_EQ(BeamIdsOf(lattice), Concat(Concat(c.firstBeamIds, directBeams), c.secondBeamIds));
  EXPECT_EQ(lattice.NodeSupId(), c.finalNodeSupId);
  EXPECT_EQ(lattice.BeamSupId(), c.finalBeamSupId);
}

// SparseIds, traced: the first stamp has offset 1 and gives nodes 11 and 21 and beam 8. The sup
// ids are then 21 and 8, so the second stamp adds 22 to the node ids, giving 32 and 42, and 9 to
// the beam id, giving 16. Node and beam offsets are thus independent of each other.
INSTANTIATE_TEST_SUITE_P(
    Stamps, PatternOffsets,
    testing::Values(OffsetCase{"DenseIds",
                               {0, 1, 2, 3},
                               {0, 1, 2},
                               std::nullopt,
                               std::nullopt,
                               {1, 2, 3, 4},
                               {1, 2, 3},
                               {5, 6, 7, 8},
                               {4, 5, 6},
                               8,
                               6},
                    // The offset follows the largest id, not the number of nodes or beams.
                    OffsetCase{"SparseIds",
                               {10, 20},
                               {7},
                               std::nullopt,
                               std::nullopt,
                               {11, 21},
                               {8},
                               {32, 42},
                               {16},
                               42,
                               16},
                    // Ids handed in directly between stamps push the next stamp's ids past them.
                    OffsetCase{"DirectAdditionsBetween",
                               {0, 1, 2, 3},
                               {0, 1, 2},
                               100,
                               50,
                               {1, 2, 3, 4},
                               {1, 2, 3},
                               {101, 102, 103, 104},
                               {51, 52, 53},
                               104,
                               53},
                    // A direct id below the sup id changes nothing.
                    OffsetCase{
                        "DirectSmallIdBetween", {0, 1}, {0}, 0, 0, {1, 2}, {1}, {3, 4}, {2}, 4, 2},
                    // Nodes without beams leave the beam sup id, and so the beam offset, alone.
                    OffsetCase{"NodesWithoutBeams",
                               {0, 1},
                               {},
                               std::nullopt,
                               std::nullopt,
                               {1, 2},
                               {},
                               {3, 4},
                               {},
                               4,
                               0}),
    [](const testing::TestParamInfo<OffsetCase>& info) { return info.param.name; });

// Tried on an empty and on a filled own part. Sup ids, radius extremes and box must stay untouched
// as well, even though the shift is not zero.
TEST_F(PatternLatticeTest, EmptyPatternChangesNothing) {
  const DerivedValues fresh = DerivedOf(lattice);
  // With no beam the minimum holds DBL_MAX, so the first real radius replaces it.
  EXPECT_EQ(fresh.MinRadius, DBL_MAX);
  Stamp(1, 2, 3);
  ExpectSameDerived(DerivedOf(lattice), fresh);

  lattice.AddNode(1, 2, 3, 4);
  lattice.AddNode(-1, 0, 5, 9);
  lattice.AddBeam(4, 9, 6, 0.25, 0.75);
  const DerivedValues filled = DerivedOf(lattice);
  const std::vector<NodeView> nodes = NodesOf(lattice);
  const std::vector<BeamView> beams = BeamsOf(lattice);
  Stamp(-10, 10, 0);
  ExpectSameDerived(DerivedOf(lattice), filled);
  EXPECT_EQ(NodesOf(lattice), nodes);
  EXPECT_EQ(BeamsOf(lattice), beams);
}

TEST_F(PatternLatticeTest, NodesWithoutBeamsAreStampedWithRadiusZero) {
  pattern.AddNode(0, 0, 0, 0);
  pattern.AddNode(0, 1, 0, 1);
  // Lifts the radii of the pattern's nodes to 0.5, which makes a stamp that copied node radii
  // visible: the stamped nodes must still read 0.
  pattern.SetMinRadius(0.5);
  ASSERT_EQ(pattern[0].Radius, 0.5);

  Stamp(0, 0, 2);
  EXPECT_EQ(NodesOf(lattice), (std::vector<NodeView>{{1, 0, 0, 2, 0.0}, {2, 0, 1, 2, 0.0}}));
  EXPECT_EQ(lattice.NumBeams(), 0u);
  EXPECT_EQ(lattice.BeamSupId(), 0u);
  // Radius extremes are fed by beams. Two nodes of radius 0 leave them at their empty values, so
  // the minimum does not drop to 0.
  EXPECT_EQ(lattice.GetMinRadius(), DBL_MAX);
  EXPECT_EQ(lattice.GetMaxRadius(), -DBL_MAX);
}

TEST_F(PatternLatticeTest, StampedBeamsCarryThePatternsCurrentRadii) {
  BuildUnitBeamPattern();
  pattern.AddNode(2, 0, 0, 2);
  pattern.AddBeam(1, 2, 1, 0.3, 0.05);
  // Raises the two radii below 0.15: beam 0 goes from 0.1 to 0.15 at its start, beam 1 from 0.05
  // to 0.15 at its end. The stamp must carry these and not the values first passed in.
  pattern.SetMinRadius(0.15);
  ASSERT_EQ(BeamsOf(pattern),
            (std::vector<BeamView>{{0, 1, 0, 0, 1, 0.15, 0.2}, {1, 2, 1, 1, 2, 0.3, 0.15}}));

  // The own part's extremes lie inside the stamped radii on both sides.
  lattice.AddNode(0, 0, 0, 0);
  lattice.AddBeam(0, 0, 0, 0.18, 0.19);
  Stamp(5, 0, 0);
  EXPECT_EQ(BeamsOf(lattice), (std::vector<BeamView>{{0, 0, 0, 0, 0, 0.18, 0.19},
                                                     {1, 2, 1, 1, 2, 0.15, 0.2},
                                                     {2, 3, 2, 2, 3, 0.3, 0.15}}));
  // The own beam alone gives 0.18 and 0.19; the stamp widens this to 0.15 and 0.3, so both
  // extremes are updated by stamped beams.
  EXPECT_EQ(lattice.GetMinRadius(), 0.15);
  EXPECT_EQ(lattice.GetMaxRadius(), 0.3);
  // Node radii come from the stamped beams, not from the pattern's nodes.
  EXPECT_EQ(NodesOf(lattice),
            (std::vector<NodeView>{
                {0, 0, 0, 0, 0.19}, {1, 5, 0, 0, 0.15}, {2, 6, 0, 0, 0.3}, {3, 7, 0, 0, 0.15}}));
}

// Two sources could name a beam's ends: its record or its edge. The stamp follows the edge and
// reads the current ids of the nodes there, then writes a fresh record that agrees with it.
TEST_F(PatternLatticeTest, EditedRecordsStampAlongThePatternsEdges) {
  pattern.AddNode(0, 0, 0, 0);
  pattern.AddNode(1, 0, 0, 1);
  pattern.AddNode(2, 0, 0, 2);
  const Model::edge_descriptor first = pattern.AddBeam(0, 1, 0, 0.1, 0.2).first;
  pattern.AddBeam(1, 2, 1, 0.3, 0.4);
  // The record now names other nodes than its edge joins; vertex 2 carries a fresh id.
  pattern[first].StartId = 2;
  pattern[2].Id = 7;

  Stamp(0, 10, 0);
  // With offset 1 the ids 0, 1 and the edited 7 become 1, 2 and 8.
  EXPECT_EQ(NodeIdsOf(lattice), (std::vector<std::uint32_t>{1, 2, 8}));
  // Beam 0 comes out as 1 to 2 although its record said it starts at 2. Beam 1 ends at 8, though
  // the pattern's record still names node 2.
  EXPECT_EQ(BeamsOf(lattice),
            (std::vector<BeamView>{{1, 2, 1, 1, 2, 0.1, 0.2}, {2, 8, 2, 2, 8, 0.3, 0.4}}));
  // The edited id counts towards the own part's sup id, so a further stamp would start above 8.
  EXPECT_EQ(lattice.NodeSupId(), 8u);
  EXPECT_EQ(lattice.GetNodeFromId(8), 2u);
  EXPECT_EQ(lattice[2].Radius, 0.4);
  EXPECT_EQ(lattice.GetNbConnectedComponents(), 1);
}

// Pattern beams 0 and 1 join vertices 0-1 and 2-1, which are different edges with the same node
// ids 0 and 1. The stamp adds nodes 1, 2 and again 1, then finds beam ends by id, so both beams
// land on the same pair of vertices.
TEST_F(PatternLatticeTest, RepeatedPatternNodeIdRefusesTheParallelStampSilently) {
  pattern.AddNode(0, 0, 0, 0); // vertex 0
  pattern.AddNode(1, 0, 0, 1); // vertex 1
  pattern.AddBeam(0, 1, 0, 0.1, 0.2);
  pattern.AddNode(2, 0, 0, 0); // vertex 2; id 0 now leads here
  pattern.AddBeam(0, 1, 1, 0.3, 0.4);
  // The pattern itself accepts both beams, because id 0 leads to another vertex by the time the
  // second is added.
  ASSERT_EQ(pattern.NumBeams(), 2u);

  Stamp(0, 0, 0); // Fails on any output, such as the missing-node message.
  // Vertex 0 keeps radius 0, as id 1 no longer leads to it. The refused beam does not touch node
  // radii either: they stay at 0.2 and 0.1 from the accepted one.
  EXPECT_EQ(NodesOf(lattice),
            (std::vector<NodeView>{{1, 0, 0, 0, 0.0}, {2, 1, 0, 0, 0.2}, {1, 2, 0, 0, 0.1}}));
  // Both stamped beams end at the later node 1 (vertex 2): the second is refused as parallel.
  ASSERT_EQ(lattice.NumBeams(), 1u);
  const Model::edge_descriptor accepted = *lattice.GetBeams().first;
  EXPECT_EQ(lattice.GetNodes(accepted), (std::pair<std::size_t, std::size_t>{2, 1}));
  EXPECT_EQ(lattice[accepted].Id, 1u);
  // The refused beam would have had id 2; it does not raise the sup id.
  EXPECT_EQ(lattice.BeamSupId(), 1u);
  // The refused beam's radii still count in the extremes, as for any refused AddBeam.
  EXPECT_EQ(lattice.GetMaxRadius(), 0.4);
}

// The beam offset is the sup id plus 1 in 32-bit unsigned arithmetic: 4294967295 + 1 wraps to 0,
// so pattern beams 0 and 3 keep their ids. Node ids have their own offset, here 1 + 1 = 2, and are
// not affected.
TEST_F(PatternLatticeTest, BeamOffsetWrapsToZeroAfterTheLargestBeamId) {
  constexpr std::uint32_t kLargest = std::numeric_limits<std::uint32_t>::max();
  lattice.AddNode(0, 0, 0, 0);
  lattice.AddNode(0, 0, 1, 1);
  lattice.AddBeam(0, 1, kLargest, 1, 1);
  pattern.AddNode(0, 0, 0, 0);
  pattern.AddNode(1, 0, 0, 1);
  pattern.AddNode(2, 0, 0, 2);
  pattern.AddBeam(0, 1, 0, 0.5, 0.5);
  pattern.AddBeam(1, 2, 3, 0.5, 0.5);

  Stamp(0, 0, 0);
  EXPECT_EQ(BeamIdsOf(lattice), (std::vector<std::uint32_t>{kLargest, 0, 3}));
  EXPECT_EQ(NodeIdsOf(lattice), (std::vector<std::uint32_t>{0, 1, 2, 3, 4}));
  // The sup id is a maximum and does not go down, so later stamps on this lattice would again get
  // beam offset 0.
  EXPECT_EQ(lattice.BeamSupId(), kLargest);
}

// The pattern is a separate model inside the lattice. Filling it must leave every query of the own
// part with the answer an empty plain lattice gives.
TEST_F(PatternLatticeTest, OwnPartQueriesIgnoreThePattern) {
  BuildUnitBeamPattern();
  pattern.AddNode(5, 5, 5, 9);
  ASSERT_EQ(pattern.NumNodes(), 3u);

  EXPECT_EQ(lattice.NumNodes(), 0u);
  EXPECT_EQ(lattice.NumBeams(), 0u);
  EXPECT_EQ(lattice.NodeSupId(), 0u);
  EXPECT_EQ(lattice.BeamSupId(), 0u);
  EXPECT_EQ(lattice.GetMinRadius(), DBL_MAX);
  EXPECT_EQ(lattice.GetMaxRadius(), -DBL_MAX);
  ExpectSameDerived(DerivedOf(lattice), DerivedOf(LatticeNBModel()));
  EXPECT_EQ(lattice.GetNbConnectedComponents(), 0);
  // An unknown id is reported as the null vertex. Id 0 exists in the pattern here, so a lookup
  // that reached into it would return something else.
  EXPECT_EQ(lattice.GetNodeFromId(0), boost::graph_traits<Model::Graph>::null_vertex());
  EXPECT_TRUE(NodesOf(lattice).empty());
  EXPECT_TRUE(BeamsOf(lattice).empty());
  EXPECT_FALSE(lattice.GetBeamFromNodeIds(0, 1).second);

  // Nor does the own part leak into the pattern.
  lattice.AddNode(7, 7, 7, 40);
  EXPECT_EQ(pattern.NumNodes(), 3u);
  EXPECT_EQ(pattern.NodeSupId(), 9u);
}

// A stamp is a copy and not a link: editing the pattern later moves nothing already stamped, and
// the next stamp starts from the edited state.
TEST_F(PatternLatticeTest, StampsKeepThePatternAsItWasAtTheCall) {
  const LatticePatternNBModel& constLattice = lattice;
  EXPECT_EQ(&constLattice.GetPattern(), &lattice.GetPattern());
  EXPECT_EQ(&lattice.GetPattern(), &pattern);

  BuildUnitBeamPattern();
  Stamp(10, 0, 0);
  const std::vector<NodeView> stampedNodes = NodesOf(lattice);
  const std::vector<BeamView> stampedBeams = BeamsOf(lattice);

  // Covers the ways a pattern can change: a record edited in place, a radius floor, and new nodes
  // and beams.
  pattern[0].X = -3;
  pattern[*pattern.GetBeams().first].EndRadius = 0.9;
  // Runs after EndRadius is set to 0.9, so it raises just the start radius of beam 0, from 0.1 to
  // 0.15.
  pattern.SetMinRadius(0.15);
  pattern.AddNode(2, 0, 0, 2);
  pattern.AddBeam(1, 2, 1, 0.5, 0.5);
  EXPECT_EQ(NodesOf(lattice), stampedNodes);
  EXPECT_EQ(BeamsOf(lattice), stampedBeams);

  // The next stamp copies the pattern as it now is.
  Stamp(20, 0, 0);
  // The offset is 2 + 1 = 3, so pattern nodes 0, 1 and 2 become 3, 4 and 5. The moved node lands
  // at -3 + 20 = 17, and node 4 has 0.9 as the larger of 0.9 and 0.5.
  EXPECT_EQ(NodesOf(lattice), (std::vector<NodeView>{stampedNodes[0],
                                                     stampedNodes[1],
                                                     {3, 17, 0, 0, 0.15},
                                                     {4, 21, 0, 0, 0.9},
                                                     {5, 22, 0, 0, 0.5}}));
  EXPECT_EQ(BeamsOf(lattice),
            (std::vector<BeamView>{
                stampedBeams[0], {3, 4, 2, 3, 4, 0.15, 0.9}, {4, 5, 3, 4, 5, 0.5, 0.5}}));
}

// A host pattern lattice that reports its own destruction.
class FlaggedPatternModel : public LatticePatternNBModel {
public:
  // Keeps a reference to the caller's flag, which must therefore outlive the model.
  explicit FlaggedPatternModel(bool& destroyed) : Destroyed(destroyed) {}
  // Runs before the base destructors, so the flag shows that destruction began at the most derived
  // class.
  ~FlaggedPatternModel() override { Destroyed = true; }

private:
  bool& Destroyed;
};

// Builds a chain of 64 nodes and 63 beams and stamps it twice, giving an own part of 128 nodes, so
// both parts hold memory that has to be released.
void FillBoth(LatticePatternNBModel& model) {
  LatticeNBModel& pattern = model.GetPattern();
  for (std::uint32_t id = 0; id < 64; ++id) {
    pattern.AddNode(id, 0, 0, id);
    // Node 0 has no predecessor to join; starting with id 1, both ends of the beam exist when it
    // is added.
    if (id != 0) {
      pattern.AddBeam(id - 1, id, id, 0.1, 0.1);
    }
  }
  model.AddPattern(0, 1, 0);
  model.AddPattern(0, 2, 0);
}

// The sanitizer build's leak check fails this test if the pattern or the own part survives.
TEST(PatternLatticeLifetime, DeletingThroughTheBasePointerRunsTheWholeDestructor) {
  LatticeNBModel* plainHandle = new LatticePatternNBModel();
  // The downcast is valid because the object was created as this class; the base pointer is kept
  // for the delete.
  FillBoth(static_cast<LatticePatternNBModel&>(*plainHandle));
  ASSERT_EQ(plainHandle->NumNodes(), 128u);
  // Deletes through the base type, so the virtual destructor has to reach the pattern held by the
  // derived class.
  delete plainHandle;

  bool destroyed = false;
  LatticeNBModel* hostHandle = new FlaggedPatternModel(destroyed);
  FillBoth(static_cast<LatticePatternNBModel&>(*hostHandle));
  // The same for a class one level further down, where the flag makes the result visible without a
  // leak check.
  delete hostHandle;
  EXPECT_TRUE(destroyed);
}

} // namespace
