// Bulk additions add everything or nothing: with each allocation failing in turn (the copy's,
// then the additions'), the lattice reads exactly as before, in every query a host has; once the
// call runs through, the lattice reads as the same calls made on it directly would leave it.
// The copy itself reproduces what no building order hides: repeated ids (the id names the newest
// node, older beams keep the older one), radii raised by SetMinRadius, extremes moved by refused
// beams, a NaN minimum, a -0.0 minimum, a pattern lattice with its pattern.
#include "BulkAppend.h"
#include "LatticeHandle.h"
#include "LatticeNBModel.h"
#include "LatticePatternNBModel.h"
#include "ModelCopy.h"
#include "StandardOutputSilencer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

// The failing operator new of FailingNew.cpp, compiled into this program.
extern "C" void latticemodel_fail_after(long allocations);
extern "C" long latticemodel_allocation_count();

namespace {

// Bit patterns, so that NaN and -0.0 compare too.
std::uint64_t Bits(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Everything a host can read of a model, as text: counts, sup ids, extremes, box, every node
// and beam record in order with the beam's vertices, the vertex of every id up to past the
// largest, each vertex's neighbours, the parts.
std::string Describe(const LatticeNBModel& model) {
  std::ostringstream text;
  text << model.NumNodes() << ' ' << model.NumBeams() << ' ' << model.NodeSupId() << ' '
       << model.BeamSupId() << " r " << Bits(model.GetMinRadius()) << ' '
       << Bits(model.GetMaxRadius()) << " box";
  double low[3];
  double high[3];
  model.GetBoundingBox(low, high);
  for (int axis = 0; axis < 3; ++axis) {
    text << ' ' << Bits(low[axis]) << ' ' << Bits(high[axis]);
  }
  for (std::size_t v = 0; v < model.NumNodes(); ++v) {
    const auto& node = model[v];
    text << "\nn " << Bits(node.X) << ' ' << Bits(node.Y) << ' ' << Bits(node.Z) << ' '
         << Bits(node.Radius) << ' ' << node.Id << " :";
    LatticeNBModel::adjacency_iterator next;
    LatticeNBModel::adjacency_iterator last;
    for (std::tie(next, last) = model.GetAdjacentNodes(v); next != last; ++next) {
      text << ' ' << *next;
    }
  }
  LatticeNBModel::edge_iterator beam;
  LatticeNBModel::edge_iterator end;
  for (std::tie(beam, end) = model.GetBeams(); beam != end; ++beam) {
    const auto& record = model[*beam];
    const auto ends = model.GetNodes(*beam);
    text << "\nb " << record.StartId << ' ' << record.EndId << ' ' << record.Id << ' '
         << Bits(record.StartRadius) << ' ' << Bits(record.EndRadius) << ' ' << ends.first << ' '
         << ends.second;
  }
  text << "\nids";
  for (std::uint64_t id = 0; id <= std::uint64_t{model.NodeSupId()} + 3; ++id) {
    text << ' ' << static_cast<std::int64_t>(model.GetNodeFromId(static_cast<std::uint32_t>(id)));
  }
  text << "\nparts " << model.GetNbConnectedComponents();
  return text.str();
}

std::string DescribeAll(const LatticeNBModel& model, const LatticeNBModel* pattern) {
  return Describe(model) + (pattern != nullptr ? "\npattern\n" + Describe(*pattern) : "");
}

// A lattice built to have every case the copy must carry over.
void BuildAwkward(LatticeNBModel& model, std::uint32_t base) {
  const StandardOutputSilencer silencer;
  model.AddNode(0, 0, 0, base + 5);
  model.AddNode(1, 0, 0, base + 7);
  model.AddBeam(base + 5, base + 7, 1, 0.5, 2.0);
  model.AddNode(std::nan(""), 2, -0.0, base + 5);   // the id moves to a new vertex
  model.AddBeam(base + 5, base + 7, 9, 0.25, 0.75); // joins the new vertex
  model.AddBeam(base + 7, base + 7, 3, 1.0, 1.0);   // a loop
  model.AddBeam(base + 7, base + 5, 4, 8.0, 8.0);   // parallel: refused, radii still count
  model.AddBeam(base + 99, base + 5, 5, -3.0, 0.1); // unknown id: refused, radii still count
  model.AddNode(3, 3, 3, base + 40);                // alone
  model.AddNode(4, 4, 4, base + 2);
  model.AddBeam(base + 2, base + 40, 4000000000u, 0.1, 0.2);
  model.SetMinRadius(0.3);
}

struct Lattices {
  LatticeHandle Plain{std::make_unique<LatticeNBModel>()};
  LatticeHandle Stamped{std::make_unique<LatticePatternNBModel>()};
  LatticeHandle Pattern = Stamped.Pattern();
  Lattices() {
    BuildAwkward(Plain.Model(), 0);
    BuildAwkward(Pattern.Model(), 0);
    Stamped.PatternModel().AddPattern(10, 0, 0);
    BuildAwkward(Stamped.Model(), 1000);
  }
};

std::string DescribeOwner(const LatticeHandle& lattice) {
  return DescribeAll(lattice.OwnerModel(), lattice.OwnerPattern());
}

TEST(ModelCopy, NoQueryTellsTheCopyFromTheModel) {
  const Lattices lattices;
  for (const LatticeHandle* lattice : {&lattices.Plain, &lattices.Stamped}) {
    const LatticeHandle copied(ModelCopy::Of(lattice->OwnerModel()));
    EXPECT_EQ(DescribeOwner(*lattice), DescribeOwner(copied));
  }
  // A NaN minimum, and a model that never saw a radius.
  LatticeNBModel nan;
  nan.AddNode(1, 2, 3, 0);
  nan.SetMinRadius(std::nan(""));
  EXPECT_EQ(Describe(nan), Describe(*ModelCopy::Of(nan)));
  // A minimum of -0.0 beside a maximum of +0.0, which compare equal.
  LatticeNBModel zeros;
  zeros.AddNode(0, 0, 0, 0);
  zeros.AddBeam(0, 0, 0, 0.0, 0.0);
  zeros.SetMinRadius(std::nan(""));
  zeros.SetMinRadius(-0.0);
  EXPECT_EQ(Describe(zeros), Describe(*ModelCopy::Of(zeros)));
  LatticeNBModel fresh;
  EXPECT_EQ(Describe(fresh), Describe(*ModelCopy::Of(fresh)));
}

// The additions of one bulk call, run on the model given.
struct BulkCall {
  const char* Name;
  friend void PrintTo(const BulkCall& call, std::ostream* out) { *out << call.Name; }
  // Which of the three handles it adds to: 0 plain, 1 pattern lattice, 2 its pattern.
  int Target;
  std::function<void(LatticeNBModel&)> Add;
};

void AddNodesAndBeams(LatticeNBModel& model) {
  const StandardOutputSilencer silencer;
  for (std::uint32_t id = 0; id < 40; ++id) {
    model.AddNode(id, -1.0 * id, 0.5, 3 * id + 1); // ids past the lookup's end, spread out
  }
  for (std::uint32_t id = 0; id + 1 < 40; ++id) {
    model.AddBeam(3 * id + 1, 3 * id + 4, 100 + id, 0.01 * id, 9.0);
  }
  model.AddBeam(5, 1, 7, 0.05, 0.05); // an old node joined to a new one
}

const BulkCall Calls[] = {
    {"NodesAndBeamsOnAPlainLattice", 0, AddNodesAndBeams},
    {"StampsOnAPatternLattice", 1,
     [](LatticeNBModel& model) {
       for (int k = 0; k < 6; ++k) {
         static_cast<LatticePatternNBModel&>(model).AddPattern(k, 2.0 * k, 0);
       }
     }},
    {"NodesAndBeamsOnAPattern", 2, AddNodesAndBeams},
};

class BulkAppendTest : public ::testing::TestWithParam<BulkCall> {};

TEST_P(BulkAppendTest, EachFailedAllocationLeavesTheLatticeAsItWas) {
  const BulkCall& call = GetParam();
  Lattices lattices;
  const LatticeHandle* handles[] = {&lattices.Plain, &lattices.Stamped, &lattices.Pattern};
  const LatticeHandle& lattice = *handles[call.Target];
  const std::string before = DescribeOwner(lattice);
  // What the same calls made on the lattice directly leave.
  Lattices direct;
  const LatticeHandle* directHandles[] = {&direct.Plain, &direct.Stamped, &direct.Pattern};
  const long allocationsBefore = latticemodel_allocation_count();
  call.Add(directHandles[call.Target]->Model());
  const long additionAllocations = latticemodel_allocation_count() - allocationsBefore;
  const std::string after = DescribeOwner(*directHandles[call.Target]);
  ASSERT_NE(before, after);

  int failures = 0;
  for (long n = 0;; ++n) {
    latticemodel_fail_after(n);
    try {
      BulkAppend::AllOrNothing(lattice, call.Add);
      latticemodel_fail_after(-1);
      break;
    } catch (const std::bad_alloc&) {
      latticemodel_fail_after(-1);
      ++failures;
      ASSERT_EQ(before, DescribeOwner(lattice)) << "allocation " << n;
    }
  }
  // Each allocation failed once: the copy's as well as the additions'.
  EXPECT_GT(failures, additionAllocations);
  EXPECT_EQ(after, DescribeOwner(lattice));
  // Every handle, the pattern's included, names the lattice now in place.
  EXPECT_EQ(lattices.Stamped.OwnerPattern(), &lattices.Pattern.Model());
  EXPECT_EQ(&lattices.Stamped.Model(), &lattices.Pattern.OwnerModel());
}

INSTANTIATE_TEST_SUITE_P(Calls, BulkAppendTest, ::testing::ValuesIn(Calls),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
