/*
 * Turns the JSON text of a printer profile into a PrinterProfile in millimetres, degrees and a
 * build direction of unit length, and interpolates the strut growth that such a profile tabulates.
 * A file is read whole and passed on as text; the parser checks the keys of each object before it
 * looks one up, so the lookups that follow find what they ask for. A failed check ends the parse
 * with a CheckError that names the source. The strictly ascending angles demanded of the
 * compensation rows are what the interpolation relies on, both for its search and for its
 * division.
 */
#include "PrinterProfile.h"

#include "CheckError.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace LatticeCheck {

namespace {

using nlohmann::json;

// What a quantity is measured in, and the units the file may give it in.
enum class Quantity { Length, Angle, Ratio };

// Worded to follow "unit 'x' is not" in the message that Scale builds.
const char* UnitsOf(Quantity quantity) {
  switch (quantity) {
  case Quantity::Length:
    return "a length (mm or um)";
  case Quantity::Angle:
    return "an angle (deg)";
  case Quantity::Ratio:
    return "a ratio (1)";
  }
  return "";
}

// The factor that takes a value in unit to millimetres or degrees; 0 for a unit that does not
// measure the quantity.
double ScaleOf(Quantity quantity, const std::string& unit) {
  switch (quantity) {
  case Quantity::Length:
    // Units match exactly, case included: 250 um becomes 250 * 1e-3 = 0.25 mm, while "MM" gives 0.
    // No accepted unit has the factor 0, so 0 can mark a refusal.
    return unit == "mm" ? 1.0 : unit == "um" ? 1e-3 : 0.0;
  case Quantity::Angle:
    return unit == "deg" ? 1.0 : 0.0;
  case Quantity::Ratio:
    return unit == "1" ? 1.0 : 0.0;
  }
  return 0.0;
}

// Default stream formatting keeps six significant digits and drops trailing zeros, so a message
// shows 0.4 where std::to_string would show 0.400000.
std::string Number(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

// Holds nothing but the source name for its messages. The profile being filled is a local of Parse
// that is handed to the helpers by reference, so no state is left over between parses.
class ProfileParser {
public:
  explicit ProfileParser(std::string source) : Source(std::move(source)) {}

  // An empty where stands for the document as a whole and drops the second prefix. Since this
  // never returns, callers carry on after a failed check without an else branch.
  [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
    throw CheckError(Source + ": " + (where.empty() ? "" : where + ": ") + what);
  }

  // Refuses keys of object beyond those allowed, and requires the required ones.
  void Keys(const json& object, const std::string& where, const std::set<std::string>& required,
            const std::set<std::string>& optional) const {
    // Tested first because items() also walks an array, offering its indices as keys, and the
    // message would then blame a key "0".
    if (!object.is_object()) {
      Fail(where, "must be a JSON object");
    }
    // Unknown keys are looked for before missing ones, so a misspelt required key is reported as
    // the word that was typed, next to the list of known keys.
    for (const auto& item : object.items()) {
      if (required.count(item.key()) == 0 && optional.count(item.key()) == 0) {
        std::string known;
        for (const std::set<std::string>* keys : {&required, &optional}) {
          for (const std::string& key : *keys) {
            known += (known.empty() ? "" : ", ") + key;
          }
        }
        Fail(where, "unknown key '" + item.key() + "' (known: " + known + ")");
      }
    }
    // Once this loop has passed, callers can use at() on the required keys without meeting an
    // out_of_range exception.
    for (const std::string& key : required) {
      if (!object.contains(key)) {
        Fail(where, "missing key '" + key + "'");
      }
    }
  }

  double Real(const json& value, const std::string& where) const {
    // Integers count as numbers, so 2 and 2.0 are both taken, but the string "2" is refused.
    if (!value.is_number()) {
      Fail(where, "must be a number, not " + std::string(value.type_name()));
    }
    const double number = value.get<double>();
    if (!std::isfinite(number)) {
      Fail(where, "must be a finite number");
    }
    return number;
  }

  std::string Text(const json& value, const std::string& where) const {
    if (!value.is_string()) {
      Fail(where, "must be a string, not " + std::string(value.type_name()));
    }
    return value.get<std::string>();
  }

  // Checks the unit named at key of entry against the quantity and returns its scale.
  double Scale(const json& entry, const std::string& where, const char* key,
               Quantity quantity) const {
    const std::string unit = Text(entry.at(key), where + "." + key);
    const double scale = ScaleOf(quantity, unit);
    // The exact comparison is sound because ScaleOf returns a literal 0.0 for a refused unit, not
    // a computed value.
    if (scale == 0.0) {
      Fail(where, "unit '" + unit + "' is not " + UnitsOf(quantity));
    }
    return scale;
  }

  // {"value": v, "unit": u, "source": "..."} with v not negative, in millimetres or degrees.
  double Measure(const json& root, const std::string& key, Quantity quantity) const {
    const json& entry = root.at(key);
    Keys(entry, key, {"value", "unit"}, {"source"});
    if (entry.contains("source")) {
      // The source is checked to be a string and then dropped; it does not reach the profile.
      Text(entry.at("source"), key + ".source");
    }
    const double scale = Scale(entry, key, "unit", quantity);
    const double value = Real(entry.at("value"), key + ".value");
    // Zero passes. The sign is tested before scaling, so the message shows the number as the file
    // gives it; a value of 400 in um then returns as 0.4.
    if (value < 0.0) {
      Fail(key, Number(value) + " is negative");
    }
    return value * scale;
  }

  PrinterProfile Parse(const std::string& text) const {
    json root;
    try {
      root = json::parse(text);
    } catch (const json::parse_error& error) {
      std::string message = error.what();
      // The library's message opens with a bracketed id that spells parse_error with an
      // underscore, so the search for the words with a space lands behind it. If the words are not
      // found, the whole message is kept.
      const std::size_t detail = message.find("parse error");
      Fail("", "not JSON: " + (detail == std::string::npos ? message : message.substr(detail)));
    }
    Keys(root, "",
         {"name", "build_direction", "min_strut_diameter", "min_strut_angle",
          "max_unsupported_span", "min_beam_length", "max_node_ratio", "min_drain_hole_diameter",
          "diameter_compensation"},
         {"comment"});
    if (root.contains("comment")) {
      Text(root.at("comment"), "comment");
    }
    PrinterProfile profile;
    profile.Name = Text(root.at("name"), "name");
    ParseDirection(root.at("build_direction"), profile);
    profile.MinStrutDiameter = Measure(root, "min_strut_diameter", Quantity::Length);
    profile.MinStrutAngleDegrees = Measure(root, "min_strut_angle", Quantity::Angle);
    // Measure has already refused negative values, so this closes the range to 0 to 90 deg, both
    // ends included.
    if (profile.MinStrutAngleDegrees > 90.0) {
      Fail("min_strut_angle", Number(profile.MinStrutAngleDegrees) + " deg is beyond 90 deg");
    }
    profile.MaxUnsupportedSpan = Measure(root, "max_unsupported_span", Quantity::Length);
    profile.MinBeamLength = Measure(root, "min_beam_length", Quantity::Length);
    profile.MaxNodeRatio = Measure(root, "max_node_ratio", Quantity::Ratio);
    if (profile.MaxNodeRatio < 1.0) {
      Fail("max_node_ratio",
           Number(profile.MaxNodeRatio) + " is below 1 (a node is never thinner than its struts)");
    }
    profile.MinDrainHoleDiameter = Measure(root, "min_drain_hole_diameter", Quantity::Length);
    ParseCompensation(root.at("diameter_compensation"), profile);
    return profile;
  }

private:
  // Takes no unit, since the length of the vector is divided out: [0, 3, 4] has length 5 and is
  // stored as (0, 0.6, 0.8).
  void ParseDirection(const json& entry, PrinterProfile& profile) const {
    const std::string where = "build_direction";
    Keys(entry, where, {"value"}, {"source"});
    if (entry.contains("source")) {
      Text(entry.at("source"), where + ".source");
    }
    const json& value = entry.at("value");
    if (!value.is_array() || value.size() != 3) {
      Fail(where, "value must be three numbers [x, y, z]");
    }
    double length = 0.0;
    for (std::size_t axis = 0; axis < 3; ++axis) {
      profile.BuildDirection[axis] = Real(value[axis], where + ".value");
      length += profile.BuildDirection[axis] * profile.BuildDirection[axis];
    }
    length = std::sqrt(length);
    // Must come before the division. Components so large that their squares overflow give an
    // infinite length, and dividing by it would yield zeros instead of a unit vector.
    if (!(length > 0.0) || !std::isfinite(length)) {
      Fail(where, "value must not be the zero vector");
    }
    for (double& component : profile.BuildDirection) {
      component /= length;
    }
  }

  void ParseCompensation(const json& entry, PrinterProfile& profile) const {
    const std::string where = "diameter_compensation";
    Keys(entry, where, {"value", "unit", "angle_unit"}, {"source"});
    if (entry.contains("source")) {
      Text(entry.at("source"), where + ".source");
    }
    // A row mixes two quantities, so the entry names one unit for the growths and one for the
    // angles.
    const double scale = Scale(entry, where, "unit", Quantity::Length);
    const double angleScale = Scale(entry, where, "angle_unit", Quantity::Angle);
    const json& rows = entry.at("value");
    if (!rows.is_array() || rows.empty()) {
      Fail(where, "value must be a non-empty list of [angle, growth] rows");
    }
    for (std::size_t row = 0; row < rows.size(); ++row) {
      const std::string at = where + ".value[" + std::to_string(row) + "]";
      if (!rows[row].is_array() || rows[row].size() != 2) {
        Fail(at, "must be a row [angle, growth]");
      }
      CompensationPoint point;
      point.AngleDegrees = Real(rows[row][0], at) * angleScale;
      // Unlike the values that go through Measure, a growth may be negative, for struts that come
      // out thinner than drawn.
      point.DiameterGrowth = Real(rows[row][1], at) * scale;
      if (point.AngleDegrees < 0.0) {
        Fail(at, "angle " + Number(point.AngleDegrees) + " is negative");
      }
      if (point.AngleDegrees > 90.0) {
        Fail(at, "angle " + Number(point.AngleDegrees) + " deg is beyond 90 deg");
      }
      // Equal angles are refused as well as falling ones: two rows at 45 deg would make
      // AsBuiltDiameter divide by zero. The first row has no predecessor to compare with.
      if (!profile.Compensation.empty() &&
          !(point.AngleDegrees > profile.Compensation.back().AngleDegrees)) {
        Fail(at, "angles must ascend");
      }
      profile.Compensation.push_back(point);
    }
  }

  std::string Source;
};

} // namespace

PrinterProfile ProfileFromJson(const std::string& text, const std::string& source) {
  return ProfileParser(source).Parse(text);
}

PrinterProfile ProfileFromFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw CheckError(path + ": cannot be read");
  }
  // A profile is a page of text; anything far larger is not one.
  constexpr std::streamoff largest = 1 << 20;
  file.seekg(0, std::ios::end);
  const std::streamoff size = file.tellg();
  // Tested before the read, so that a huge file is refused without being loaded into memory.
  if (size > largest) {
    throw CheckError(path + ": " + std::to_string(size) +
                     " bytes is too large for a printer profile");
  }
  file.seekg(0, std::ios::beg);
  // The extra parentheses around the first iterator keep this line from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) {
    throw CheckError(path + ": cannot be read");
  }
  return ProfileFromJson(text, path);
}

// Growth is linear between rows and constant beyond the first and last. With rows (0, 0.2), (45,
// 0.1), (90, 0), a strut of 0.6 at 22.5 deg has t = 0.5, grows by 0.15 and comes out at 0.75.
double AsBuiltDiameter(const PrinterProfile& profile, double diameter, double angleDegrees) {
  const std::vector<CompensationPoint>& table = profile.Compensation;
  if (table.empty()) {
    return diameter;
  }
  double growth = table.front().DiameterGrowth;
  // Has to precede the search: at or past the last angle upper_bound would return end(), which
  // must not be dereferenced.
  if (angleDegrees >= table.back().AngleDegrees) {
    growth = table.back().DiameterGrowth;
  } else if (angleDegrees > table.front().AngleDegrees) {
    const auto above = std::upper_bound(
        table.begin(), table.end(), angleDegrees,
        [](double angle, const CompensationPoint& point) { return angle < point.AngleDegrees; });
    // Both neighbours exist, because the angle lies strictly between the first and last rows here.
    const CompensationPoint& high = *above;
    const CompensationPoint& low = *(above - 1);
    const double t = (angleDegrees - low.AngleDegrees) / (high.AngleDegrees - low.AngleDegrees);
    growth = low.DiameterGrowth + t * (high.DiameterGrowth - low.DiameterGrowth);
  }
  // A negative growth can outweigh a thin strut's diameter, so the result stops at 0.
  return std::max(0.0, diameter + growth);
}

} // namespace LatticeCheck
