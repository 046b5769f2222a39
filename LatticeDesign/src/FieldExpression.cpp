/*
 * Compiles a formula in x, y, z and d once with muParser and then evaluates it at one point after
 * another. The parser reads its variables through the addresses of the doubles in State, so
 * Evaluate stores the point there before it runs the parser. Although Evaluate is const, it writes
 * that shared state: two threads must not evaluate the same object at once.
 */
#include "FieldExpression.h"

#include "DesignError.h"

#include <muParser.h>

#include <cmath>
#include <sstream>

namespace LatticeDesign {

// Lives on the heap: moving a FieldExpression hands over the pointer, and the addresses the parser
// holds stay valid.
struct FieldExpression::State {
  mu::Parser Parser;
  double X = 0.0;
  double Y = 0.0;
  double Z = 0.0;
  double D = 0.0;
  bool UsesD = false;
  std::string Text;
  std::string What;
};

FieldExpression::FieldExpression(const std::string& expression, const std::string& what)
    : Parsed(std::make_unique<State>()) {
  State& state = *Parsed;
  state.Text = expression;
  state.What = what;
  if (expression.find_first_not_of(" \t") == std::string::npos) {
    throw DesignError(what + " is empty");
  }
  try {
    state.Parser.DefineVar("x", &state.X);
    state.Parser.DefineVar("y", &state.Y);
    state.Parser.DefineVar("z", &state.Z);
    state.Parser.DefineVar("d", &state.D);
    state.Parser.SetExpr(expression);
    const mu::varmap_type& used = state.Parser.GetUsedVar();
    state.UsesD = used.find("d") != used.end();
    // Trial run at x = y = z = d = 0: GetUsedVar tolerates unknown names, which only evaluation
    // reports. The value is dropped, so x/x is accepted here though it is NaN at the origin.
    state.Parser.Eval();
  } catch (const mu::Parser::exception_type& error) {
    throw DesignError(what + " '" + expression + "' is not valid: " + error.GetMsg());
  }
}

// Defaulted here, where State is complete and can be deleted.
FieldExpression::~FieldExpression() = default;
FieldExpression::FieldExpression(FieldExpression&&) noexcept = default;
FieldExpression& FieldExpression::operator=(FieldExpression&&) noexcept = default;

bool FieldExpression::UsesDistance() const {
  return Parsed->UsesD;
}

const std::string& FieldExpression::Text() const {
  return Parsed->Text;
}

double FieldExpression::Evaluate(double x, double y, double z, double d) const {
  State& state = *Parsed;
  state.X = x;
  state.Y = y;
  state.Z = z;
  state.D = d;
  double value = 0.0;
  try {
    value = state.Parser.Eval();
  } catch (const mu::Parser::exception_type& error) {
    throw DesignError(state.What + " '" + state.Text + "' fails: " + error.GetMsg());
  }
  // Only NaN is refused; an infinite value goes back to the caller.
  if (std::isnan(value)) {
    std::ostringstream text;
    text << state.What << " '" << state.Text << "' is not a number at (" << x << ", " << y << ", "
         << z << ")";
    if (state.UsesD) {
      text << " with d = " << d;
    }
    throw DesignError(text.str());
  }
  return value;
}

} // namespace LatticeDesign
