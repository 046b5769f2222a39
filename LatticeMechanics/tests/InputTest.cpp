// What the library refuses, each with one line that names the problem: bad material and
// settings, beams a frame cannot hold, lattices without faces or periodicity, loose parts,
// load files with unknown keys or empty node sets.
#include "FrameSolver.h"
#include "Interrupted.h"
#include "Interrupter.h"
#include "LoadFile.h"
#include "MechanicsError.h"
#include "MechanicsFixtures.h"
#include "ParallelSession.h"
#include "SettingNames.h"

#include "LatticeNBModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace LatticeMechanics;

// The one line f throws; empty when it throws nothing.
std::string Refusal(const std::function<void()>& f) {
  // Just MechanicsError counts as a refusal. Another exception passes through and fails the
  // calling test, so a crash in a lower layer is not mistaken for a proper message.
  try {
    f();
  } catch (const MechanicsError& error) {
    return error.what();
  }
  return "";
}

// Passes when f throws a one-line message containing part. If f throws nothing the line is empty
// and the search fails, so part must not be empty, or the check would accept a missing refusal.
void ExpectRefused(const std::function<void()>& f, const std::string& part) {
  SCOPED_TRACE(part);
  const std::string line = Refusal(f);
  EXPECT_NE(line.find(part), std::string::npos) << "got: '" << line << "'";
  EXPECT_EQ(line.find('\n'), std::string::npos) << line;
}

TEST(Input, SettingsOutOfRangeAreRefused) {
  const auto lattice = MechanicsFixtures::Block("bcc", 1, 0.05);
  struct Case {
    const char* What;
    std::function<void(MechanicsSettings&)> Change;
  };
  // Each entry changes otherwise default settings and names a fragment of the expected message.
  // Poisson's ratio is tried at both excluded ends, 0.5 and -1, where the bulk and the shear
  // modulus become infinite. NAN is listed apart from zero and negative values because its
  // comparisons are false, so a plain "not above zero" test written as <= would let it pass.
  const Case cases[] = {
      {"Young's modulus", [](MechanicsSettings& s) { s.Solid.YoungsModulus = 0.0; }},
      {"Young's modulus", [](MechanicsSettings& s) { s.Solid.YoungsModulus = -5.0; }},
      {"Young's modulus", [](MechanicsSettings& s) { s.Solid.YoungsModulus = NAN; }},
      {"Poisson's ratio", [](MechanicsSettings& s) { s.Solid.PoissonRatio = 0.5; }},
      {"Poisson's ratio", [](MechanicsSettings& s) { s.Solid.PoissonRatio = -1.0; }},
      {"density", [](MechanicsSettings& s) { s.Solid.Density = 0.0; }},
      {"strain", [](MechanicsSettings& s) { s.Strain = 0.0; }},
      {"strain", [](MechanicsSettings& s) { s.Strain = 1.5; }},
      {"yield stress", [](MechanicsSettings& s) { s.YieldStress = -1.0; }},
      {"part's volume", [](MechanicsSettings& s) { s.PartVolume = 0.0; }},
      {"at most 100 buckling modes", [](MechanicsSettings& s) { s.BucklingModes = 101; }},
      {"not the periodic",
       [](MechanicsSettings& s) {
         // The load case and the mode count are each acceptable alone; it is their combination
         // that is refused. The solver case below works the same way.
         s.Case = LoadCase::Periodic;
         s.BucklingModes = 1;
       }},
      {"choose the direct solver",
       [](MechanicsSettings& s) {
         s.Solver = SolverChoice::ConjugateGradient;
         s.BucklingModes = 1;
       }},
  };
  for (const Case& c : cases) {
    // Fresh settings for each case, so that one case's bad value cannot cause the next one's
    // refusal.
    MechanicsSettings settings;
    c.Change(settings);
    ExpectRefused([&] { MechanicsFixtures::Solve(*lattice, settings); }, c.What);
  }
  // Poisson's ratio just inside the range is solved.
  MechanicsSettings inside;
  inside.Solid.PoissonRatio = 0.499;
  EXPECT_GT(MechanicsFixtures::Solve(*lattice, inside).Axial.EffectiveModulus, 0.0);
  // The hosts' names for the choices.
  EXPECT_EQ(SettingNames::SolverFromName("petsc"), SolverChoice::Distributed);
  // Upper case is accepted for axes, and y is index 1.
  EXPECT_EQ(SettingNames::AxisFromName("Y"), 1);
  ExpectRefused([] { SettingNames::SolverFromName("fast"); },
                "auto, direct, cg or petsc, not 'fast'");
  ExpectRefused([] { SettingNames::AxisFromName("w"); }, "x, y or z, not 'w'");
}

TEST(Input, LatticesAFrameCannotHoldAreRefused) {
  MechanicsSettings settings;
  // Two nodes at one place.
  const auto zeroLength = MechanicsFixtures::SingleBeam({1, 2, 3}, {1, 2, 3}, 0.1, 0.1);
  ExpectRefused([&] { MechanicsFixtures::Solve(*zeroLength, settings); }, "zero length");
  // A flat lattice has no face apart from the other along z.
  LatticeNBModel flat;
  // Three nodes at z = 0 joined by two beams: connected and of nonzero length, so the missing
  // height is what gets reported. The default settings load along z.
  flat.AddNode(0, 0, 0, 0);
  flat.AddNode(1, 0, 0, 1);
  flat.AddNode(0, 1, 0, 2);
  flat.AddBeam(0, 1, 0, 0.1, 0.1);
  flat.AddBeam(0, 2, 1, 0.1, 0.1);
  ExpectRefused([&] { MechanicsFixtures::Solve(flat, settings); }, "no extent along z");
  // A block with a loose second block beside it: one part of two is held by nothing.
  const auto block = MechanicsFixtures::Block("bcc", 2, 0.05);
  // The ids start at 1000 to stay clear of the block's own. The first node sits where the block
  // has a cell centre, but nodes are joined by beams and not by position, so the pair still counts
  // as a separate part.
  block->AddNode(0.5, 0.5, 0.5, 1000);
  block->AddNode(0.6, 0.5, 0.5, 1001);
  block->AddBeam(1000, 1001, 1000, 0.01, 0.01);
  ExpectRefused([&] { MechanicsFixtures::Solve(*block, settings); },
                "1 of the lattice's 2 connected parts (2 nodes) are not held");
  // A block missing one corner is not periodic; the line names a node left unmatched.
  LatticeNBModel cut;
  const auto whole = MechanicsFixtures::Block("cubic", 2, 0.05);
  // Copies each node with its id, because the beams added below refer to nodes by id.
  for (std::uint32_t v = 0; v < whole->NumNodes(); ++v) {
    const auto& n = (*whole)[v];
    cut.AddNode(n.X, n.Y, n.Z, n.Id);
  }
  auto [edge, end] = whole->GetBeams();
  for (; edge != end; ++edge) {
    const auto& b = (*whole)[*edge];
    // Leaves out the beams that touch node 0 while the node itself stays, so the copy has a corner
    // to which no beam is attached.
    if (b.StartId != 0 && b.EndId != 0) {
      cut.AddBeam(b.StartId, b.EndId, b.Id, b.StartRadius, b.EndRadius);
    }
  }
  MechanicsSettings periodic;
  periodic.Case = LoadCase::Periodic;
  // The uncut block is solved first, which shows that a later refusal comes from the change to the
  // lattice and not from the settings.
  EXPECT_NO_THROW(MechanicsFixtures::Solve(*whole, periodic));
  // Its lone corner node is tied to the other corners, so it is still one periodic part.
  EXPECT_NO_THROW(MechanicsFixtures::Solve(cut, periodic));
  // Lies on the face x = 2 with no partner at (0, 2, 0.7), so matching the two x faces must fail
  // at this node.
  cut.AddNode(2.0, 2.0, 0.7, 5000);
  // Ties the new node to an existing one, so that it is not a loose part and periodicity is what
  // gets refused.
  cut.AddBeam(5000, 26, 5000, 0.05, 0.05);
  ExpectRefused([&] { MechanicsFixtures::Solve(cut, periodic); },
                "the lattice is not periodic along x: node 5000 at (2, 2, 0.7)");
}

TEST(Input, LoadFilesAreReadOrRefused) {
  const LoadSets parsed = LoadFile::Parse(
      R"({"sets": [{"plane": {"axis": "z", "at": 0}, "fix": ["ux", "uy", "uz", "rz"]},
                   {"box": [0, 0, 1, 1, 1, 1], "displace": {"uz": -0.01}, "force": [1, 2, 3],
                    "moment": [4, 5, 6]}]})",
      "loads.json");
  // Stops the test here on a wrong count, since the lines below index both sets.
  ASSERT_EQ(parsed.Sets.size(), 2U);
  EXPECT_EQ(parsed.Sets[0].Where.Shape, NodeSelection::Kind::Plane);
  EXPECT_EQ(parsed.Sets[0].Where.PlaneAxis, 2);
  // Held has six optional slots, translations in 0 to 2 and rotations in 3 to 5, so "rz" is slot
  // 5. A slot without a value is free, as slot 3 is here because "rx" is not listed.
  EXPECT_TRUE(parsed.Sets[0].Held[3 + 2].has_value());
  EXPECT_FALSE(parsed.Sets[0].Held[3].has_value());
  EXPECT_DOUBLE_EQ(*parsed.Sets[1].Held[2], -0.01);
  // Force and moment share one array: "force" fills slots 0 to 2 and "moment" slots 3 to 5, so the
  // 6 ends up last.
  EXPECT_DOUBLE_EQ(parsed.Sets[1].Force[5], 6.0);

  struct Bad {
    const char* Text;
    const char* Line;
  };
  // Each text is paired with a fragment of its refusal. Where the fault lies within a set, several
  // fragments include the path to it, such as sets[0].plane.axis, so changing the wording of those
  // messages means changing this table.
  const Bad bad[] = {
      {"{", "loads.json: not JSON"},
      {R"({"set": []})", "unknown key 'set'"},
      {R"({"sets": [{"plane": {"axis": "w", "at": 0}}]})", "sets[0].plane.axis must be"},
      {R"({"sets": [{"box": [0, 0, 0, 1, 1, 1], "pull": 3}]})", "sets[0]: unknown key 'pull'"},
      {R"({"sets": [{"fix": ["ux"]}]})", "needs \"box\" or \"plane\""},
      {R"({"sets": [{"box": [0, 0, 0, 1, 1, 1], "fix": ["uw"]}]})", "unknown component 'uw'"},
      {R"({"sets": [{"box": [0, 0, 0, 1, 1, 1], "fix": ["ux"], "displace": {"ux": 1}}]})",
       "both fixed and displaced"},
      {R"({"sets": [{"box": [1, 0, 0, 0, 1, 1]}]})", "minimum above its maximum"},
      {R"({"sets": []})", "non-empty"},
  };
  for (const Bad& b : bad) {
    ExpectRefused([&] { LoadFile::Parse(b.Text, "loads.json"); }, b.Line);
  }
  // A set that selects no node of the lattice.
  const auto lattice = MechanicsFixtures::Block("bcc", 1, 0.05);
  MechanicsSettings settings;
  settings.Case = LoadCase::Custom;
  // The file itself is well formed and parses. The plane x = 7 lies outside the single cell, which
  // can be noticed only once the set is applied to a lattice, so the refusal comes from Solve and
  // carries the name given to Parse.
  settings.Loads = LoadFile::Parse(
      R"({"sets": [{"plane": {"axis": "x", "at": 7}, "fix": ["ux"]}]})", "loads.json");
  ExpectRefused([&] { MechanicsFixtures::Solve(*lattice, settings); },
                "load set loads.json: sets[0] selects no node");
  ExpectRefused([] { LoadFile::Read("/nonexistent/loads.json"); },
                "cannot read the load file /nonexistent/loads.json");
}

// Stops at the first question asked in the stage named Target, and counts the stages it sees
// opened and closed.
class Stopper : public LatticeProgress::Interrupter {
public:
  explicit Stopper(std::string target) : Target(std::move(target)) {}
  void start(const char* name) override {
    // Stages is the stack of stages now open, while Names keeps the order in which they were
    // opened and does not shrink when they end.
    Stages.emplace_back(name);
    Names += std::string(Names.empty() ? "" : " ") + name;
  }
  void end() override { Stages.pop_back(); }
  // Looks at the innermost open stage, so a target that has a nested stage open does not stop the
  // solve until that one closes. The argument is ignored.
  bool wasInterrupted(int) override { return !Stages.empty() && Stages.back() == Target; }
  std::string Target;
  std::vector<std::string> Stages;
  std::string Names;
};

TEST(Input, AnInterruptionStopsTheSolveAndClosesItsStages) {
  struct Case {
    SolverChoice Solver;
    const char* Stage;
    const char* Seen;
  };
  const auto lattice = MechanicsFixtures::Block("bcc", 4, 0.05);
  // Seen lists the stages opened up to the stop, joined by spaces. The direct case stops in its
  // first stage; the conjugate gradient case passes through "assembling" and "setting up
  // multigrid" before it stops in "solving".
  for (const Case& c : {Case{SolverChoice::Direct, "assembling", "assembling"},
                        Case{SolverChoice::ConjugateGradient, "solving",
                             "assembling setting up multigrid solving"}}) {
    // The expected stages include the multigrid setup, so this case runs only where a parallel
    // session is available.
    if (c.Solver == SolverChoice::ConjugateGradient && !ParallelSession::Available()) {
      continue;
    }
    MechanicsSettings settings;
    settings.Solver = c.Solver;
    Stopper stopper(c.Stage);
    // Calls the solver itself rather than the fixture, in order to pass in the stopper.
    EXPECT_THROW(FrameSolver::Solve(*lattice, settings, stopper), LatticeProgress::Interrupted);
    // An empty stack after the throw shows that each start was matched by an end while the
    // exception unwound.
    EXPECT_TRUE(stopper.Stages.empty());
    EXPECT_EQ(stopper.Names, c.Seen);
  }
}

} // namespace
