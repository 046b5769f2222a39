/*
 * Supplies number validators for command line options, the shared set of radius options, and a
 * check on how those combine. The validators are built once, on first use, and handed out by
 * reference. AddRadii belongs before parsing, because it registers the options; CheckGrade belongs
 * after it, because it looks at which options were given.
 */
#include "OptionChecks.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// A validator that takes the whole text as one double and asks accepts(value) of it.
template <class Accepts>
CLI::Validator NumberCheck(Accepts accepts, const std::string& wanted, const std::string& name) {
  // CLI11 takes an empty result as acceptance and any other text as the error message.
  return CLI::Validator(
      [accepts, wanted](std::string& text) {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        // The number must use up the whole text: \"0.5mm\" stops at the m and is refused.
        if (text.empty() || *end != '\0' || !accepts(value)) {
          return "must be " + wanted + ", not " + text;
        }
        return std::string();
      },
      name);
}

} // namespace

const CLI::Validator& OptionChecks::PositiveFinite() {
  // The finite test is needed because strtod also reads \"inf\", which is above 0. NaN already
  // fails the comparison.
  static const CLI::Validator check =
      NumberCheck([](double value) { return value > 0.0 && std::isfinite(value); },
                  "a positive number", "POSITIVE");
  return check;
}

const CLI::Validator& OptionChecks::Finite() {
  static const CLI::Validator check =
      NumberCheck([](double value) { return std::isfinite(value); }, "a finite number", "FINITE");
  return check;
}

const CLI::Validator& OptionChecks::NonNegativeFinite() {
  static const CLI::Validator check =
      NumberCheck([](double value) { return value >= 0.0 && std::isfinite(value); },
                  "a number of at least 0", "NONNEGATIVE");
  return check;
}

const CLI::Validator& OptionChecks::UnitFraction() {
  // The two bounds are enough here, since infinity and NaN both fail them.
  static const CLI::Validator check = NumberCheck(
      [](double value) { return value >= 0.0 && value <= 1.0; }, "a number from 0 to 1", "0..1");
  return check;
}

// The callbacks hold a reference to radii, so it must outlive the parse. They run only for options
// that were given, which leaves the other fields as the caller set them.
void OptionChecks::AddRadii(CLI::App& command, LatticeJobs::RadiusOptions& radii,
                            const std::string& gradeHelp) {
  command
      .add_option_function<double>(
          "-r,--radius", [&radii](const double& value) { radii.Radius = value; },
          "Beam radius at the cell corners (default: 5% of the shortest cell edge)")
      ->check(PositiveFinite());
  command
      .add_option_function<double>(
          "--inner-radius", [&radii](const double& value) { radii.InnerRadius = value; },
          "Beam radius at the nodes inside a cell: body and face centres (default: the radius)")
      ->check(PositiveFinite());
  command
      .add_option_function<double>(
          "--min-radius", [&radii](const double& value) { radii.MinRadius = value; },
          "Raise every thinner beam end to this radius")
      ->check(PositiveFinite());
  command.add_option("--grade", radii.Grade, gradeHelp);
  // The pointer is kept so that --grade-min and --grade-max can exclude this option, which writes
  // the same two fields.
  CLI::Option* range =
      command
          .add_option_function<std::vector<double>>(
              "--grade-range",
              [&radii](const std::vector<double>& values) {
                // Both entries exist because the option expects exactly two values: \"0.1 0.5\"
                // sets GradeMin to 0.1 and GradeMax to 0.5.
                radii.GradeMin = values[0];
                radii.GradeMax = values[1];
              },
              "Smallest and largest radius the graded one is clamped to (default: 1% and 50% of "
              "the shortest cell edge)")
          ->expected(2)
          ->check(PositiveFinite());
  command
      .add_option_function<double>(
          "--grade-min", [&radii](const double& value) { radii.GradeMin = value; },
          "Smallest graded radius (the first of --grade-range)")
      ->check(PositiveFinite())
      ->excludes(range);
  command
      .add_option_function<double>(
          "--grade-max", [&radii](const double& value) { radii.GradeMax = value; },
          "Largest graded radius (the second of --grade-range)")
      ->check(PositiveFinite())
      ->excludes(range);
}

// Looks options up without throwing, so it also works for a command that lacks some of them.
// Errors are thrown as CLI11 validation errors.
void OptionChecks::CheckGrade(const CLI::App& command) {
  const CLI::Option* grade = command.get_option_no_throw("--grade");
  if (grade == nullptr || grade->count() == 0) {
    // The bounds clamp only a graded radius, so giving one without an expression is refused.
    for (const char* bound : {"--grade-range", "--grade-min", "--grade-max"}) {
      const CLI::Option* option = command.get_option_no_throw(bound);
      if (option != nullptr && option->count() > 0) {
        throw CLI::ValidationError(std::string(bound) + " needs --grade");
      }
    }
    return;
  }
  const std::string expression = grade->as<std::string>();
  // An expression of nothing but spaces and tabs counts as missing, although the option was given.
  if (expression.find_first_not_of(" \t") == std::string::npos) {
    throw CLI::ValidationError(
        "--grade needs an expression of the radius, e.g. \"0.05 + 0.01 * z\"");
  }
  // The expression replaces both radii, so giving either one is a conflict. --min-radius is not in
  // the list and may be combined with --grade.
  for (const char* radius : {"--radius", "--inner-radius"}) {
    const CLI::Option* option = command.get_option_no_throw(radius);
    if (option != nullptr && option->count() > 0) {
      throw CLI::ValidationError(
          "--grade sets every radius: leave out --radius and --inner-radius");
    }
  }
}
