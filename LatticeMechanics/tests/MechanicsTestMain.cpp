// The mechanics tests' main: a ParallelSession around them, for the PETSc solvers.
#include "ParallelSession.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const LatticeMechanics::ParallelSession session;
  return RUN_ALL_TESTS();
}
