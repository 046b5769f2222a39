// Graded radii: values against hand-computed ones, clamping, the distance callback, and the
// messages of expressions that cannot be used.
#include "RadiusExpression.h"
#include "BlockGeneration.h"
#include "DesignError.h"
#include "LatticeNBModel.h"
#include "UnitCell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using LatticeDesign::BlockCounts;
using LatticeDesign::BlockSettings;
using LatticeDesign::CheckBlock;
using LatticeDesign::CountBlock;
using LatticeDesign::DesignError;
using LatticeDesign::GenerateBlock;
using LatticeDesign::RadiusExpression;
using LatticeDesign::UnitCell;

// Each row builds its own expression and evaluates it at one point. EXPECT_DOUBLE_EQ tolerates 4
// units in the last place, so 0.1 + 0.02 * 3 may round differently from 0.16 and still pass.
TEST(RadiusExpression, EvaluatesAndClampsAtHandComputedPoints) {
  struct Case {
    const char* Expression;
    double X, Y, Z, D;
    double Expected;
  };
  // Range 0.05 to 0.5 throughout.
  const Case cases[] = {
      {"0.1 + 0.02 * x", 3.0, 0.0, 0.0, 0.0, 0.16},
      {"0.1 + 0.02 * x", -10.0, 0.0, 0.0, 0.0, 0.05}, // -0.1, raised to the minimum
      {"x * y * z", 2.0, 3.0, 4.0, 0.0, 0.5},         // 24, lowered to the maximum
      {"0.2 - 0.1 * d", 0.0, 0.0, 0.0, 0.5, 0.15},
      {"sqrt(x^2 + y^2) / 10", 3.0, 4.0, 0.0, 0.0, 0.5},
      {"z > 1 ? 0.3 : 0.1", 0.0, 0.0, 2.0, 0.0, 0.3},
      {"min(0.4, 0.1 + abs(y))", 0.0, -0.2, 0.0, 0.0, 0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Expression);
    const RadiusExpression expression(c.Expression, 0.05, 0.5);
    EXPECT_DOUBLE_EQ(expression.Evaluate(c.X, c.Y, c.Z, c.D), c.Expected);
  }
}

TEST(RadiusExpression, GradesAJoinedBlockThroughTheDistanceCallback) {
  // d is the distance to the plane x = 2, so the radius at x is 0.05 + 0.1 * |x - 2|.
  const RadiusExpression expression("0.05 + 0.1 * d", 0.01, 1.0);
  ASSERT_TRUE(expression.UsesDistance());
  // The expression reads d, so binding it without a callback to supply d has to throw.
  EXPECT_THROW(expression.Bind(), DesignError);
  BlockSettings settings;
  // Four cells along x put nodes on the plane x = 2 and up to 2 away on both sides, which the
  // extremes checked at the end rely on.
  settings.Cells[0] = 4;
  settings.Cells[1] = settings.Cells[2] = 1;
  settings.NodeRadius =
      expression.Bind([](double x, double, double) { return std::fabs(x - 2.0); });
  const auto lattice = GenerateBlock(UnitCell::BuiltIn("cubic"), settings);
  // Radii are recomputed from the node positions at both ends, so a radius stored at the wrong end
  // fails wherever the ends differ in distance from the plane.
  for (auto [e, end] = lattice->GetBeams(); e != end; ++e) {
    const auto ends = lattice->GetNodes(*e);
    EXPECT_DOUBLE_EQ((*lattice)[*e].StartRadius,
                     0.05 + 0.1 * std::fabs((*lattice)[ends.first].X - 2.0));
    EXPECT_DOUBLE_EQ((*lattice)[*e].EndRadius,
                     0.05 + 0.1 * std::fabs((*lattice)[ends.second].X - 2.0));
  }
  // Nodes at x = 0 and x = 4 give 0.05 + 0.1 * 2 = 0.25, those at x = 2 give 0.05. Both lie within
  // 0.01 to 1.0, so clamping plays no part.
  EXPECT_DOUBLE_EQ(lattice->GetMaxRadius(), 0.25);
  EXPECT_DOUBLE_EQ(lattice->GetMinRadius(), 0.05);
}

TEST(RadiusExpression, RefusesWithAMessageThatNamesTheProblem) {
  struct Case {
    const char* Expression;
    double Min, Max;
    // A fragment looked for anywhere in the message, so the other wording may change.
    const char* Expected;
  };
  const Case cases[] = {
      {"0.1 +", 0.01, 1.0, "not valid"},  {"0.1 * w", 0.01, 1.0, "not valid"},
      {"(x + 1", 0.01, 1.0, "not valid"}, {"  ", 0.01, 1.0, "empty"},
      {"0.1", 0.0, 1.0, "range"},         {"0.1", 0.5, 0.1, "range"},
      {"0.1", 0.01, HUGE_VAL, "range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Expression);
    try {
      const RadiusExpression expression(c.Expression, c.Min, c.Max);
      // Records a failure without leaving the loop, so later rows still run.
      ADD_FAILURE() << "accepted";
    } catch (const DesignError& error) {
      EXPECT_NE(std::string(error.what()).find(c.Expected), std::string::npos) << error.what();
    }
  }
  // A value that is not a number is refused where it arises, naming the point.
  const RadiusExpression root("sqrt(x)", 0.01, 1.0);
  try {
    // sqrt(x) is a valid expression, so construction passes and the refusal comes from here, where
    // x = -4 yields NaN.
    root.Evaluate(-4.0, 1.0, 2.0, 0.0);
    ADD_FAILURE() << "accepted";
  } catch (const DesignError& error) {
    EXPECT_NE(std::string(error.what()).find("(-4, 1, 2)"), std::string::npos) << error.what();
  }
}
