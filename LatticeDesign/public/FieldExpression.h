// FieldExpression: a value over space written as an expression of x, y, z and of d, the
// distance to a solid's surface, in the language RadiusExpression takes; unlike a radius it is
// not clamped, so that a caller can refuse the values it cannot use.
#ifndef LATTICEDESIGN_FIELDEXPRESSION_H
#define LATTICEDESIGN_FIELDEXPRESSION_H

#include "LatticeDesignExport.h"

#include <memory>
#include <string>

namespace LatticeDesign {

class LATTICEDESIGN_API FieldExpression {
public:
  // Parses the expression; what names it in messages ("the spacing expression"). Throws
  // DesignError naming the problem when it is empty, does not parse or uses another name.
  FieldExpression(const std::string& expression, const std::string& what);
  ~FieldExpression();
  FieldExpression(const FieldExpression&) = delete;
  FieldExpression& operator=(const FieldExpression&) = delete;
  FieldExpression(FieldExpression&&) noexcept;
  FieldExpression& operator=(FieldExpression&&) noexcept;

  // Whether the expression uses d.
  bool UsesDistance() const;
  // The text it was made from.
  const std::string& Text() const;
  // The value at (x, y, z, d). Throws DesignError naming the point when it is NaN. Not to be
  // called from two threads at once.
  double Evaluate(double x, double y, double z, double d = 0.0) const;

private:
  struct State;
  std::unique_ptr<State> Parsed;
};

} // namespace LatticeDesign

#endif
