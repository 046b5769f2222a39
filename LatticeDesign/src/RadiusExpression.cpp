/*
 * Turns a formula in x, y, z and d into a radius held within a fixed range. The constructor checks
 * the range, binds the variables and parses the text, so a malformed formula fails there and not
 * in later use. Each evaluation writes the variables, runs the parser and clamps the value. Bind
 * wraps this in a function of position alone and calls the distance function only when the formula
 * uses d. The parser state is shared between the expression and its bound functions, so their
 * evaluations must not overlap in time.
 */
#include "RadiusExpression.h"

#include "DesignError.h"

#include <muParser.h>

#include <cmath>
#include <sstream>
#include <utility>

namespace LatticeDesign {

struct RadiusExpression::State {
  // Keeps the addresses of X, Y, Z and D, so the state must stay at one place in memory while the
  // parser is in use; it is therefore held through a pointer.
  mu::Parser Parser;
  // The variables the parser reads, written before each evaluation.
  double X = 0.0;
  double Y = 0.0;
  double Z = 0.0;
  double D = 0.0;
  double MinRadius = 0.0;
  double MaxRadius = 0.0;
  bool UsesD = false;
  std::string Text;

  double Evaluate(double x, double y, double z, double d) {
    X = x;
    Y = y;
    Z = z;
    D = d;
    double value = 0.0;
    try {
      value = Parser.Eval();
    } catch (const mu::Parser::exception_type& error) {
      throw DesignError("the radius expression '" + Text + "' fails: " + error.GetMsg());
    }
    // NaN has to be caught here, because both comparisons of the clamp are false for it and it
    // would be returned as a radius.
    if (std::isnan(value)) {
      std::ostringstream text;
      text << "the radius expression '" << Text << "' is not a number at (" << x << ", " << y
           << ", " << z << ")";
      if (UsesD) {
        text << " with d = " << d;
      }
      throw DesignError(text.str());
    }
    // Infinite values end at a limit as well: with a range of 0.2 to 1, a division giving
    // +infinity returns 1 and a negative value returns 0.2.
    return value < MinRadius ? MinRadius : (value > MaxRadius ? MaxRadius : value);
  }
};

RadiusExpression::RadiusExpression(const std::string& expression, double minRadius,
                                   double maxRadius)
    : Parsed(std::make_shared<State>()) {
  // The negated comparisons also reject NaN limits.
  if (!(minRadius > 0.0) || !std::isfinite(minRadius) || !std::isfinite(maxRadius) ||
      !(maxRadius >= minRadius)) {
    std::ostringstream text;
    text << "the radius range must be 0 < minimum <= maximum, both finite, not " << minRadius
         << " to " << maxRadius;
    throw DesignError(text.str());
  }
  State& state = *Parsed;
  state.MinRadius = minRadius;
  state.MaxRadius = maxRadius;
  state.Text = expression;
  if (expression.find_first_not_of(" \t") == std::string::npos) {
    throw DesignError("the radius expression is empty");
  }
  try {
    state.Parser.DefineVar("x", &state.X);
    state.Parser.DefineVar("y", &state.Y);
    state.Parser.DefineVar("z", &state.Z);
    state.Parser.DefineVar("d", &state.D);
    state.Parser.SetExpr(expression);
    // Parses the text: unknown names and syntax errors are found here.
    const mu::varmap_type& used = state.Parser.GetUsedVar();
    state.UsesD = used.find("d") != used.end();
    // A trial run with all variables at 0 brings out errors the parser raises only on evaluation.
    // The value is dropped, so a formula that is not a number at the origin is still accepted.
    state.Parser.Eval();
  } catch (const mu::Parser::exception_type& error) {
    std::ostringstream text;
    // The parser's message names the position where there is one.
    text << "the radius expression '" << expression << "' is not valid: " << error.GetMsg();
    throw DesignError(text.str());
  }
}

RadiusExpression::~RadiusExpression() = default;
// Moving passes on the pointer and leaves the state where it is, so the parser's variable
// addresses stay valid.
RadiusExpression::RadiusExpression(RadiusExpression&&) noexcept = default;
RadiusExpression& RadiusExpression::operator=(RadiusExpression&&) noexcept = default;

bool RadiusExpression::UsesDistance() const {
  return Parsed->UsesD;
}

// Const only for the object itself: the call writes the variables in the shared state.
double RadiusExpression::Evaluate(double x, double y, double z, double d) const {
  return Parsed->Evaluate(x, y, z, d);
}

std::function<double(double, double, double)>
RadiusExpression::Bind(DistanceFunction distance) const {
  // Refused here, so that a missing distance function does not surface at the first evaluation.
  if (Parsed->UsesD && !distance) {
    throw DesignError("the radius expression '" + Parsed->Text +
                      "' uses d, the distance to a solid's surface, but there is no solid");
  }
  // The returned function shares ownership of the state, so it can outlive this object.
  std::shared_ptr<State> state = Parsed;
  if (!state->UsesD) {
    return [state](double x, double y, double z) { return state->Evaluate(x, y, z, 0.0); };
  }
  return [state, distance = std::move(distance)](double x, double y, double z) {
    return state->Evaluate(x, y, z, distance(x, y, z));
  };
}

} // namespace LatticeDesign
