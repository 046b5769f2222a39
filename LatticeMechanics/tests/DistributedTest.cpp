// The distributed solver under `mpirun -np N` (and alone): the same figures as the direct solver
// of one process within 1e-6, and each process holding about 1/N of the matrix's rows.
#include "FrameSolver.h"
#include "MechanicsFixtures.h"
#include "ParallelSession.h"

#include "LatticeNBModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

using namespace LatticeMechanics;

// Points at the session that lives in main, which sets it before the tests run. The tests read the
// number of processes from it.
LatticeMechanics::ParallelSession* Session = nullptr;

// Takes the settings by value, so one caller's settings can serve both solvers. The tight
// iterative tolerance keeps the solver's own error well below the 1e-6 allowed in the comparisons.
MechanicsResult SolveWith(const LatticeNBModel& lattice, MechanicsSettings settings,
                          SolverChoice solver) {
  settings.Solver = solver;
  settings.IterativeTolerance = 1e-12;
  return MechanicsFixtures::Solve(lattice, settings);
}

// The tolerance is relative to the direct value, so a reference of zero would demand an exact
// match; use it for figures that are clearly not zero.
void ExpectClose(double distributed, double direct, const char* what) {
  EXPECT_NEAR(distributed, direct, 1e-6 * std::fabs(direct)) << what;
}

TEST(Distributed, FiguresMatchOneProcessDirect) {
  struct Case {
    const char* Cell;
    unsigned Cells;
    LoadCase Kind;
    int Axis;
  };
  for (const Case& c : {Case{"bcc", 4, LoadCase::Axial, 2}, Case{"octet", 3, LoadCase::Axial, 0},
                        Case{"bcc", 3, LoadCase::Periodic, 2}}) {
    SCOPED_TRACE(std::string(c.Cell) + " " + std::to_string(c.Cells) +
                 (c.Kind == LoadCase::Periodic ? " periodic" : " axial"));
    const auto lattice = MechanicsFixtures::Block(c.Cell, c.Cells, 0.04);
    MechanicsSettings settings;
    settings.Solid = {1000.0, 0.3, 1.0};
    settings.Case = c.Kind;
    settings.Axis = c.Axis;
    settings.Strain = -0.001;
    const MechanicsResult direct = SolveWith(*lattice, settings, SolverChoice::Direct);
    const MechanicsResult spread = SolveWith(*lattice, settings, SolverChoice::Distributed);
    // One record per process, whichever process looks at the result.
    ASSERT_EQ(spread.Ranks.size(), static_cast<std::size_t>(Session->Size()));
    if (c.Kind == LoadCase::Axial) {
      ExpectClose(spread.Axial.EffectiveModulus, direct.Axial.EffectiveModulus, "E*");
      ExpectClose(spread.Axial.Reaction, direct.Axial.Reaction, "reaction");
      ExpectClose(spread.Axial.PoissonRatio[0], direct.Axial.PoissonRatio[0], "nu");
      ExpectClose(spread.Axial.PoissonRatio[1], direct.Axial.PoissonRatio[1], "nu");
    } else {
      // Many of the 36 stiffness entries are close to zero, where a tolerance relative to the
      // entry itself would measure rounding. The largest entry sets one scale for them all.
      const double largest =
          *std::max_element(direct.Periodic.Stiffness.begin(), direct.Periodic.Stiffness.end());
      for (std::size_t i = 0; i < 36; ++i) {
        EXPECT_NEAR(spread.Periodic.Stiffness[i], direct.Periodic.Stiffness[i], 1e-6 * largest)
            << "entry " << i;
      }
      for (std::size_t i = 0; i < 6; ++i) {
        ExpectClose(spread.Periodic.PoissonRatio[i], direct.Periodic.PoissonRatio[i], "nu*");
      }
    }
    // Every process has the whole result.
    ASSERT_EQ(spread.NodeDisplacement.size(), direct.NodeDisplacement.size());
    EXPECT_LT(std::fabs(spread.MaxDisplacement - direct.MaxDisplacement),
              1e-6 * direct.MaxDisplacement);
  }
}

TEST(Distributed, EachProcessHoldsItsShareOfTheRows) {
  const auto lattice = MechanicsFixtures::Block("bcc", 5, 0.04);
  MechanicsSettings settings;
  settings.Solid = {1000.0, 0.3, 1.0};
  const MechanicsResult result = SolveWith(*lattice, settings, SolverChoice::Distributed);
  const auto ranks = static_cast<std::uint64_t>(Session->Size());
  ASSERT_EQ(result.Ranks.size(), ranks);
  // Six rows a node, every node's rows on one process, the processes' ranges in order.
  const std::uint64_t rows = 6 * std::uint64_t{lattice->NumNodes()};
  std::uint64_t next = 0;
  std::uint64_t entries = 0;
  for (const RankShare& share : result.Ranks) {
    // Each range must start where the previous one ended, which rules out gaps and overlaps.
    // Together with the final check that the sum equals rows, it shows that each row has exactly
    // one owner.
    EXPECT_EQ(share.FirstRow, next);
    next += share.Rows;
    entries += share.MatrixEntries;
    // Nodes are not split, so a share may miss the even one by up to a node's six rows. With 341
    // nodes on 2 processes, 2046 rows divide into 1026 and 1020 around an even 1023.
    EXPECT_LE(share.Rows, rows / ranks + 6);
    EXPECT_GE(share.Rows + 6, rows / ranks);
    EXPECT_GT(share.PeakBytes, 0U);
  }
  EXPECT_EQ(next, rows);
  for (const RankShare& share : result.Ranks) {
    const double fair = static_cast<double>(entries) / static_cast<double>(ranks);
    // Entries vary more than rows, because a node at the block's surface has fewer neighbours than
    // one inside; hence the 20 % margin.
    EXPECT_NEAR(static_cast<double>(share.MatrixEntries), fair, 0.2 * fair);
  }
}

} // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Declared in main so that it outlives RUN_ALL_TESTS, whose tests reach it through Session.
  LatticeMechanics::ParallelSession session;
  session.Start();
  Session = &session;
  // Only the lead process reports; the others' failures still fail the run (their exit status).
  if (!session.Lead()) {
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    // Release takes the printer out of the listener list and hands over its ownership, so it has
    // to be deleted here.
    delete listeners.Release(listeners.default_result_printer());
  }
  return RUN_ALL_TESTS();
}
