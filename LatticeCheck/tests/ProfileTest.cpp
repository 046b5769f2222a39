// Printer profiles: the shipped examples read, every malformed profile is refused with one line
// that names the key, and the as-built diameter follows the compensation table.
#include "CheckError.h"
#include "PrinterProfile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

using namespace LatticeCheck;
using nlohmann::json;

namespace {

// The baseline the parsing tests start from, returned by value so that an edit in one case can't
// reach another. Its numbers make conversion visible: the direction has length 2 and must come
// back with length 1, and the strut diameter is in um while the profile holds mm. The "comment"
// and "source" keys also show which extra text a profile may carry, since other unknown keys are
// refused.
json ValidProfile() {
  return json::parse(R"({
    "name": "test process",
    "comment": "made up for the tests",
    "build_direction": {"value": [0, 0, 2], "source": "z"},
    "min_strut_diameter": {"value": 300, "unit": "um", "source": "x"},
    "min_strut_angle": {"value": 30, "unit": "deg"},
    "max_unsupported_span": {"value": 2.5, "unit": "mm"},
    "min_beam_length": {"value": 0.5, "unit": "mm"},
    "max_node_ratio": {"value": 2, "unit": "1"},
    "min_drain_hole_diameter": {"value": 2, "unit": "mm"},
    "diameter_compensation": {"value": [[0, 0.2], [45, 0.1], [90, 0]], "unit": "mm",
                              "angle_unit": "deg"}
  })");
}

// Turns the outcome into text: the CheckError message, or "accepted" when nothing was thrown. A
// profile let through by mistake then fails the prefix comparison for its own case, and the loop
// goes on to the next. Exceptions of another type aren't caught here and fail the whole test.
std::string Refusal(const std::string& text) {
  try {
    ProfileFromJson(text, "p.json");
  } catch (const CheckError& error) {
    return error.what();
  }
  return "accepted";
}

} // namespace

TEST(PrinterProfile, ReadsValuesInMillimetresAndDegrees) {
  const PrinterProfile profile = ProfileFromJson(ValidProfile().dump(), "p.json");
  EXPECT_EQ(profile.Name, "test process");
  // [0, 0, 2] divided by its length 2 gives [0, 0, 1].
  EXPECT_DOUBLE_EQ(profile.BuildDirection[2], 1.0);
  // 300 um / 1000 = 0.3 mm.
  EXPECT_DOUBLE_EQ(profile.MinStrutDiameter, 0.3);
  EXPECT_DOUBLE_EQ(profile.MinStrutAngleDegrees, 30.0);
  EXPECT_DOUBLE_EQ(profile.MaxUnsupportedSpan, 2.5);
  EXPECT_DOUBLE_EQ(profile.MinBeamLength, 0.5);
  EXPECT_DOUBLE_EQ(profile.MaxNodeRatio, 2.0);
  EXPECT_DOUBLE_EQ(profile.MinDrainHoleDiameter, 2.0);
  // Fatal on a wrong size, because the next lines index row 1 and would read past the end of a
  // shorter table.
  ASSERT_EQ(profile.Compensation.size(), 3U);
  EXPECT_DOUBLE_EQ(profile.Compensation[1].AngleDegrees, 45.0);
  EXPECT_DOUBLE_EQ(profile.Compensation[1].DiameterGrowth, 0.1);
}

TEST(PrinterProfile, ShippedExamplesRead) {
  for (const char* name : {"powder-bed-metal", "resin", "filament"}) {
    const std::string path = std::string(LATTICECHECK_PROFILES_DIR) + "/" + name + ".json";
    SCOPED_TRACE(path);
    const PrinterProfile profile = ProfileFromFile(path);
    // Only plausibility is checked, so the numbers in the shipped profiles can be tuned without
    // touching this test.
    EXPECT_GT(profile.MinStrutDiameter, 0.0);
    EXPECT_GT(profile.MinStrutAngleDegrees, 0.0);
    EXPECT_FALSE(profile.Compensation.empty());
  }
}

TEST(PrinterProfile, BadProfilesGiveOneLineNamingTheFault) {
  struct Case {
    const char* Fault;
    std::string Text;
    // The start of the message, not all of it: some entries stop before the list of accepted
    // units.
    const char* Expected;
  };
  // Applies one edit to a fresh valid profile and serialises it, so each edited case differs from
  // an accepted profile by a single fault and the refusal can only come from that fault.
  const auto edited = [](const std::function<void(json&)>& edit) {
    json profile = ValidProfile();
    edit(profile);
    return profile.dump();
  };
  // The first two texts are written by hand, since neither broken JSON nor a top-level array can
  // be made by editing a valid object.
  const std::vector<Case> cases = {
      {"not JSON", "{\"name\": ", "p.json: not JSON"},
      {"not an object", "[1, 2]", "p.json: must be a JSON object"},
      {"missing key", edited([](json& p) { p.erase("min_beam_length"); }),
       "p.json: missing key 'min_beam_length'"},
      {"missing unit", edited([](json& p) { p["max_unsupported_span"].erase("unit"); }),
       "p.json: max_unsupported_span: missing key 'unit'"},
      {"unknown key", edited([](json& p) { p["max_strut_diameter"] = 1; }),
       "p.json: unknown key 'max_strut_diameter'"},
      {"unknown inner key", edited([](json& p) { p["min_strut_angle"]["tolerance"] = 1; }),
       "p.json: min_strut_angle: unknown key 'tolerance'"},
      {"length in degrees", edited([](json& p) { p["min_strut_diameter"]["unit"] = "deg"; }),
       "p.json: min_strut_diameter: unit 'deg' is not a length (mm or um)"},
      {"angle in radians", edited([](json& p) { p["min_strut_angle"]["unit"] = "rad"; }),
       "p.json: min_strut_angle: unit 'rad' is not an angle (deg)"},
      {"ratio with a unit", edited([](json& p) { p["max_node_ratio"]["unit"] = "mm"; }),
       "p.json: max_node_ratio: unit 'mm' is not a ratio (1)"},
      {"table unit", edited([](json& p) { p["diameter_compensation"]["unit"] = "in"; }),
       "p.json: diameter_compensation: unit 'in' is not a length"},
      {"negative length", edited([](json& p) { p["min_beam_length"]["value"] = -0.5; }),
       "p.json: min_beam_length: -0.5 is negative"},
      {"negative angle", edited([](json& p) { p["min_strut_angle"]["value"] = -1; }),
       "p.json: min_strut_angle: -1 is negative"},
      {"angle beyond 90", edited([](json& p) { p["min_strut_angle"]["value"] = 95; }),
       "p.json: min_strut_angle: 95 deg is beyond 90 deg"},
      {"ratio below 1", edited([](json& p) { p["max_node_ratio"]["value"] = 0.5; }),
       "p.json: max_node_ratio: 0.5 is below 1"},
      {"value a string", edited([](json& p) { p["min_strut_diameter"]["value"] = "0.3"; }),
       "p.json: min_strut_diameter.value: must be a number, not string"},
      {"zero direction", edited([](json& p) {
         // A braced list of numbers becomes a JSON array, so this is a well-formed three-number
         // value whose only fault is its zero length, which can't be normalised.
         p["build_direction"]["value"] = {0, 0, 0};
       }),
       "p.json: build_direction: value must not be the zero vector"},
      {"two-number direction", edited([](json& p) {
         p["build_direction"]["value"] = {0, 1};
       }),
       "p.json: build_direction: value must be three numbers"},
      {"empty table", edited([](json& p) { p["diameter_compensation"]["value"] = json::array(); }),
       "p.json: diameter_compensation: value must be a non-empty list"},
      {"descending table", edited([](json& p) {
         // Pairs that begin with a number stay arrays; nlohmann::json would build an object only
         // if each pair began with a string. The angle falls from 45 to 10 at the second row,
         // hence index 1 in the message.
         p["diameter_compensation"]["value"] = {{45, 0.1}, {10, 0.2}};
       }),
       "p.json: diameter_compensation.value[1]: angles must ascend"},
      {"row of three", edited([](json& p) {
         // The outer braces hold one row of three numbers, so the refusal names row 0.
         p["diameter_compensation"]["value"] = {{45, 0.1, 3}};
       }),
       "p.json: diameter_compensation.value[0]: must be a row [angle, growth]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Fault);
    const std::string message = Refusal(c.Text);
    // With a start position of 0, rfind can match only at the beginning, which makes this a prefix
    // test that doesn't search the rest of the message.
    EXPECT_EQ(message.rfind(c.Expected, 0), 0U) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

TEST(PrinterProfile, MissingFileNamesIt) {
  try {
    ProfileFromFile("/nonexistent/profile.json");
    // FAIL records the failure and returns from the test, so the handler below sees only what the
    // reader itself threw.
    FAIL() << "accepted a missing file";
  } catch (const CheckError& error) {
    // The whole message is compared here, so any change to its wording must be made in both
    // places.
    EXPECT_STREQ(error.what(), "/nonexistent/profile.json: cannot be read");
  }
}

TEST(PrinterProfile, AsBuiltDiameterInterpolatesTheTableAndHoldsItsEnds) {
  PrinterProfile profile = ProfileFromJson(ValidProfile().dump(), "p.json");
  // Rows (0, +0.2), (45, +0.1), (90, 0): linear between them.
  const struct {
    double Angle;
    double Expected;
  } cases[] = {{0.0, 0.8}, {22.5, 0.75}, {45.0, 0.7}, {60.0, 0.6 + 0.2 / 3.0}, {90.0, 0.6}};
  // At 22.5 deg the growth is halfway between 0.2 and 0.1, so 0.6 + 0.15 = 0.75. At 60 deg it is a
  // third of the way from 0.1 to 0, so 0.1 * 2/3 = 0.2/3 is added.
  for (const auto& c : cases) {
    EXPECT_NEAR(AsBuiltDiameter(profile, 0.6, c.Angle), c.Expected, 1e-12) << c.Angle;
  }
  // This table starts after 0 deg and stops before 90 deg, so 5 and 85 deg fall outside it and
  // take the nearest row's growth: 0.5 + 0.1 = 0.6 and 0.5 - 0.1 = 0.4. At 45 deg, midway, the two
  // growths cancel.
  profile.Compensation = {{20.0, 0.1}, {70.0, -0.1}};
  EXPECT_NEAR(AsBuiltDiameter(profile, 0.5, 5.0), 0.6, 1e-12);
  EXPECT_NEAR(AsBuiltDiameter(profile, 0.5, 45.0), 0.5, 1e-12);
  EXPECT_NEAR(AsBuiltDiameter(profile, 0.5, 85.0), 0.4, 1e-12);
  // A shrinking row never takes a strut below nothing.
  EXPECT_EQ(AsBuiltDiameter(profile, 0.05, 85.0), 0.0);
}
