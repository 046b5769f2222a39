// The checks that the tool's numeric options share: each refuses, with a message naming the
// text given, what is not a number of the kind asked for (NaN and infinities included).
#ifndef LATTICE_TOOL_OPTIONCHECKS_H
#define LATTICE_TOOL_OPTIONCHECKS_H

#include "RadiusOptions.h"

#include <CLI/CLI.hpp>

#include <string>

class OptionChecks {
public:
  // Sizes and radii: numbers above zero, finite.
  static const CLI::Validator& PositiveFinite();
  // Angles, coordinates and other real values: any finite number.
  static const CLI::Validator& Finite();
  // Tolerances: finite numbers of at least zero.
  static const CLI::Validator& NonNegativeFinite();
  // Fractions: numbers from 0 to 1.
  static const CLI::Validator& UnitFraction();

  // Adds the radius options of a command that builds cells (generate, fill), spelled the same in
  // each: -r/--radius, --inner-radius, --min-radius, --grade (gradeHelp names the expression's
  // variables), --grade-range MIN MAX and --grade-min/--grade-max, each into radii (defaults are
  // the jobs library's).
  static void AddRadii(CLI::App& command, LatticeJobs::RadiusOptions& radii,
                       const std::string& gradeHelp);

  // The one grading rule of every command that grades radii: throws CLI::ValidationError when
  // command's --grade is given without an expression, or together with --radius or
  // --inner-radius (the grade sets every radius), or a grade range without --grade.
  static void CheckGrade(const CLI::App& command);
};

#endif
