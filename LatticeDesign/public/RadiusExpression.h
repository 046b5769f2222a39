// RadiusExpression: a beam radius graded over space, written as an expression of the node's
// position x, y, z and of d, the distance to a solid's surface, and clamped to a range.
//
// The expression language is muparser's: + - * / ^, comparisons, ?:, and functions such as
// sin, cos, sqrt, exp, log, abs, min, max; pi and _e are constants.
#ifndef LATTICEDESIGN_RADIUSEXPRESSION_H
#define LATTICEDESIGN_RADIUSEXPRESSION_H

#include "LatticeDesignExport.h"

#include <functional>
#include <memory>
#include <string>

namespace LatticeDesign {

class LATTICEDESIGN_API RadiusExpression {
public:
  // The distance from a point to a solid's surface, supplied by the caller that has the solid.
  using DistanceFunction = std::function<double(double x, double y, double z)>;

  // Parses the expression. Throws DesignError naming the problem and where it lies in the text
  // when it does not parse or uses a name other than x, y, z, d and the language's own, and
  // when the range is not 0 < minRadius <= maxRadius with both finite.
  RadiusExpression(const std::string& expression, double minRadius, double maxRadius);
  ~RadiusExpression();
  RadiusExpression(const RadiusExpression&) = delete;
  RadiusExpression& operator=(const RadiusExpression&) = delete;
  RadiusExpression(RadiusExpression&&) noexcept;
  RadiusExpression& operator=(RadiusExpression&&) noexcept;

  // Whether the expression uses d.
  bool UsesDistance() const;
  // The expression's value at (x, y, z, d), clamped to the range. Throws DesignError, naming the
  // point, when the value is NaN.
  double Evaluate(double x, double y, double z, double d) const;
  // The radius as a function of position, for BlockSettings::NodeRadius: d comes from distance.
  // Throws DesignError when the expression uses d and distance is empty. The function shares
  // the expression's parser and stays valid after this object is gone; it is not to be called
  // from two threads at once.
  std::function<double(double, double, double)> Bind(DistanceFunction distance = {}) const;

private:
  struct State;
  std::shared_ptr<State> Parsed;
};

} // namespace LatticeDesign

#endif
