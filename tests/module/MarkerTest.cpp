// The marker function, called through the library's own header as a linked host calls it.
#include "LatticeModelExport.h"
#include "LatticeNBModel.h"

#include <gtest/gtest.h>

namespace {

TEST(Marker, ReturnsOneOnEveryCall) {
  EXPECT_EQ(1, MORVANE_ZEPH3_INTERNAL_LatticeModel());
  EXPECT_EQ(1, MORVANE_ZEPH3_INTERNAL_LatticeModel());

  // Other calls into the library in between change nothing for it.
  LatticeNBModel model;
  model.AddNode(0, 0, 0, 1);
  model.AddNode(1, 0, 0, 2);
  model.AddBeam(1, 2, 1, 0.5, 0.5);
  model.SetMinRadius(1.0);
  EXPECT_EQ(1, model.GetNbConnectedComponents());
  EXPECT_EQ(1, MORVANE_ZEPH3_INTERNAL_LatticeModel());
}

} // namespace
