// A job's report as one table of (key, value) rows: the one list of its fields, from which the
// tool renders its JSON and the Python module builds its typed report classes, so that the two
// never spell a field differently or leave one out.
#ifndef LATTICEJOBS_REPORTTABLE_H
#define LATTICEJOBS_REPORTTABLE_H

#include "LatticeJobsExport.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace LatticeJobs {

// A field's value: none (a figure that is undefined, or a setting not given), a number, a
// count, a yes or no, a text, a list of numbers, of counts or of texts. (Give a text as a
// std::string and a count as a std::uint64_t: a bare literal or a narrower integer would pick
// another alternative.)
using ReportValue =
    std::variant<std::monostate, double, std::uint64_t, bool, std::string, std::vector<double>,
                 std::vector<std::uint64_t>, std::vector<std::string>>;

struct ReportRow {
  // The field's name, in lower case with underscores.
  std::string Key;
  ReportValue Value;
  // Empty for the spelling to use; else the key of the row this one repeats under an older
  // spelling, kept so that scripts reading it go on working.
  std::string AliasOf;
};

// Rows in the order they are printed; the keys of a report type do not depend on its values.
using ReportTable = std::vector<ReportRow>;

// The table as one JSON object, a member per row in the table's order (aliases included); a
// number that is not finite is null. indent below 0 prints it on one line.
LATTICEJOBS_API std::string TableJson(const ReportTable& table, int indent = -1);

} // namespace LatticeJobs

#endif
