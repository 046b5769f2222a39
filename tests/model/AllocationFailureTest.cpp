// What an allocation that fails leaves behind: a model whose construction fails releases what
// it had taken (the sanitizer build's leak check fails the program otherwise), an AddNode that
// fails, at any of its allocations, leaves the model as it was, whatever layout the id lookup is
// in or moving to, and so does an AddBeam but for the extreme radii, which count whatever happens;
// a component count that fails leaves no array behind that the caller was not handed.
// The program replaces the global operator new so that the n-th allocation from now fails; it is
// built where the library's allocations go through the program's operator new (not on Windows,
// where the DLL keeps its own runtime).
#include "ModelTestSupport.h"

#include "LatticePatternNBModel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <vector>

namespace {

// Allocations left before one fails; negative: none fails.
long AllocationsBeforeFailure = -1;
// Blocks allocated and not yet released, to show what a failed call leaves behind.
long LiveAllocations = 0;

void* Allocate(std::size_t size) {
  if (AllocationsBeforeFailure == 0) {
    AllocationsBeforeFailure = -1;
    throw std::bad_alloc();
  }
  if (AllocationsBeforeFailure > 0) {
    --AllocationsBeforeFailure;
  }
  if (void* memory = std::malloc(size != 0 ? size : 1)) {
    ++LiveAllocations;
    return memory;
  }
  throw std::bad_alloc();
}

void Release(void* memory) {
  if (memory != nullptr) {
    --LiveAllocations;
  }
  std::free(memory);
}

} // namespace

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void operator delete(void* memory) noexcept {
  Release(memory);
}
void operator delete[](void* memory) noexcept {
  Release(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  Release(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  Release(memory);
}

namespace lattice_test {
namespace {

// Runs step with the n-th allocation failing, for n = 0, 1, 2, ... until it runs through;
// check runs after each failure. Returns the number of failures seen.
template <class Step, class Check>
int FailEachAllocationInTurn(Step step, Check check) {
  for (int n = 0;; ++n) {
    AllocationsBeforeFailure = n;
    try {
      step();
      AllocationsBeforeFailure = -1;
      return n;
    } catch (const std::bad_alloc&) {
      AllocationsBeforeFailure = -1;
      check();
    }
  }
}

TEST(AllocationFailure, FailedConstructionReleasesWhatItTook) {
  std::unique_ptr<LatticePatternNBModel> model;
  const int failures =
      FailEachAllocationInTurn([&] { model = std::make_unique<LatticePatternNBModel>(); },
                               [&] { EXPECT_EQ(nullptr, model); });
  EXPECT_GT(failures, 0);
  ASSERT_NE(nullptr, model);
  EXPECT_EQ(0u, model->NumNodes());
  EXPECT_EQ(Model::vertex_descriptor(-1), model->GetNodeFromId(0));
}

// Ids that run on, then break the run into a dense array, then reach far enough for a hash map,
// then come back to small ones and repeat.
TEST(AllocationFailure, FailedAddNodeLeavesTheModelAsItWas) {
  const std::uint32_t ids[] = {10, 11, 12, 13, 40, 7, 3000, 3000000000u, 5, 12, 4294967295u, 0};
  Model model;
  std::map<std::uint32_t, Vertex> added;
  double x = 0;
  for (const std::uint32_t id : ids) {
    x += 1;
    const std::uint32_t nodes = model.NumNodes();
    double lo[3];
    double hi[3];
    model.GetBoundingBox(lo, hi);
    std::vector<std::uint32_t> probes{id, id + 1u, id * 2u + 1u, id * 2u + 2u};
    for (const auto& entry : added) {
      probes.push_back(entry.first);
    }
    std::vector<Vertex> answers;
    for (const std::uint32_t probe : probes) {
      answers.push_back(model.GetNodeFromId(probe));
    }
    const int failures = FailEachAllocationInTurn(
        [&] { model.AddNode(x, -x, 0, id); },
        [&] {
          ASSERT_EQ(nodes, model.NumNodes()) << "id " << id;
          double failedLo[3];
          double failedHi[3];
          model.GetBoundingBox(failedLo, failedHi);
          EXPECT_TRUE(SameDouble(lo[0], failedLo[0]) && SameDouble(hi[1], failedHi[1]))
              << "id " << id;
          for (std::size_t i = 0; i < probes.size(); ++i) {
            ASSERT_EQ(answers[i], model.GetNodeFromId(probes[i])) << "id " << probes[i];
          }
        });
    // Moving to the dense array and to the hash map allocates, so those steps must have failed.
    if (id == 40 || id == 3000000000u) {
      EXPECT_GT(failures, 0) << "id " << id;
    }
    added[id] = nodes;
    ASSERT_EQ(nodes, model.GetNodeFromId(id));
  }
  for (const auto& [id, vertex] : added) {
    EXPECT_EQ(vertex, model.GetNodeFromId(id)) << "id " << id;
  }
  ASSERT_TRUE(model.AddBeam(3000000000u, 4294967295u, 1, 0.5, 0.5).second);
  EXPECT_EQ(static_cast<int>(model.NumNodes()) - 1, model.GetNbConnectedComponents());
}

// A beam whose allocations fail, one after another, is not in the model, in any of the places
// a host can look: the count, the beam list, either node's out-edges, the parts. Beams reach a
// new vertex (the parts grow), join two known ones, and close a loop on one vertex.
TEST(AllocationFailure, FailedAddBeamLeavesNoTraceOfTheBeam) {
  Model model;
  for (std::uint32_t id = 0; id < 40; ++id) {
    model.AddNode(id, 0, 0, id);
  }
  const std::uint32_t ends[][2] = {{0, 1}, {1, 2}, {39, 0}, {20, 21}, {2, 20}, {7, 7}, {38, 39}};
  std::uint32_t beamId = 0;
  for (const auto& end : ends) {
    const std::uint32_t beams = model.NumBeams();
    const int parts = model.GetNbConnectedComponents();
    const std::vector<Vertex> startTargets = OutEdgeTargets(model, end[0]);
    const std::vector<Vertex> endTargets = OutEdgeTargets(model, end[1]);
    const int failures =
        FailEachAllocationInTurn([&] { model.AddBeam(end[0], end[1], beamId, 0.5, 0.5); },
                                 [&] {
                                   ASSERT_EQ(beams, model.NumBeams()) << end[0] << "-" << end[1];
                                   EXPECT_EQ(beams, Collect(model.GetBeams()).size());
                                   EXPECT_FALSE(model.GetBeamFromNodeIds(end[0], end[1]).second);
                                   EXPECT_EQ(startTargets, OutEdgeTargets(model, end[0]));
                                   EXPECT_EQ(endTargets, OutEdgeTargets(model, end[1]));
                                   EXPECT_EQ(parts, model.GetNbConnectedComponents());
                                 });
    EXPECT_GT(failures, 0) << end[0] << "-" << end[1];
    ASSERT_TRUE(model.GetBeamFromNodeIds(end[0], end[1]).second);
    ++beamId;
  }
  // 0, 1, 2, 20, 21, 38 and 39 in one part; 7 alone.
  EXPECT_EQ(40 - 6, model.GetNbConnectedComponents());
}

// Every allocation of either components overload failing in turn, on lattices whose parts are
// numbered with and without beams: the overload without arguments releases whatever it had
// allocated, and the two-argument one hands the caller only arrays stored through its references
// (the component array once stored is the caller's; the size array is stored last).
TEST(AllocationFailure, FailedComponentCountLeavesNothingBehind) {
  Model empty;
  Model loose;
  Model joined;
  for (std::uint32_t id = 0; id < 12; ++id) {
    loose.AddNode(id, 0, 0, id);
    joined.AddNode(id, 0, 0, id);
  }
  for (std::uint32_t id = 0; id + 1 < 12; id += 2) {
    joined.AddBeam(id, id + 1, id, 0.5, 0.5);
  }
  const struct {
    const char* Name;
    const Model* Lattice;
    int Parts;
  } cases[] = {{"empty", &empty, 0}, {"loose nodes", &loose, 12}, {"pairs", &joined, 6}};
  for (const auto& c : cases) {
    const long before = LiveAllocations;
    int count = -1;
    const int withoutArguments =
        FailEachAllocationInTurn([&] { count = c.Lattice->GetNbConnectedComponents(); },
                                 [&] { EXPECT_EQ(before, LiveAllocations) << c.Name; });
    EXPECT_GE(withoutArguments, 2) << c.Name;
    EXPECT_EQ(c.Parts, count) << c.Name;
    EXPECT_EQ(before, LiveAllocations) << c.Name;

    int* components = nullptr;
    int* sizes = nullptr;
    const int withArrays = FailEachAllocationInTurn(
        [&] { count = c.Lattice->GetNbConnectedComponents(components, sizes); },
        [&] {
          EXPECT_EQ(nullptr, sizes) << c.Name;
          delete[] components;
          components = nullptr;
          EXPECT_EQ(before, LiveAllocations) << c.Name;
        });
    EXPECT_EQ(withoutArguments, withArrays) << c.Name;
    EXPECT_EQ(c.Parts, count) << c.Name;
    delete[] components;
    delete[] sizes;
    EXPECT_EQ(before, LiveAllocations) << c.Name;
  }
}

} // namespace
} // namespace lattice_test
