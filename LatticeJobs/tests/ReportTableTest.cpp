// A report's table is the one source of its JSON and of Python's report classes: its rows keep
// their order and kinds, undefined figures become null, and a report type's keys never depend
// on the values it holds.
#include "ReportTable.h"
#include "JobReportTables.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using LatticeJobs::ReportTable;

std::vector<std::string> KeysOf(const ReportTable& table) {
  std::vector<std::string> keys;
  for (const LatticeJobs::ReportRow& row : table) {
    keys.push_back(row.Key);
  }
  return keys;
}

TEST(ReportTableTest, JsonKeepsOrderKindsAndAliasesAndNullsWhatIsUndefined) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const ReportTable table = {
      {"volume", 2.5, ""},
      {"triangles", std::uint64_t{18446744073709551615ULL}, ""},
      {"closed", true, ""},
      {"kind", std::string("part"), ""},
      {"density", nan, ""},
      {"reach", std::numeric_limits<double>::infinity(), ""},
      {"unset", std::monostate{}, ""},
      {"voids", std::vector<double>{1.0, nan}, ""},
      {"cells", std::vector<std::uint64_t>{2, 3, 4}, ""},
      {"warnings", std::vector<std::string>{"a \"quoted\" line"}, ""},
      {"size", 2.5, "volume"},
  };
  const std::string text = LatticeJobs::TableJson(table);
  EXPECT_EQ(text.find('\n'), std::string::npos) << text;
  const nlohmann::ordered_json json = nlohmann::ordered_json::parse(text);
  std::vector<std::string> order;
  for (const auto& item : json.items()) {
    order.push_back(item.key());
  }
  EXPECT_EQ(order, KeysOf(table));
  EXPECT_EQ(json["volume"].get<double>(), 2.5);
  EXPECT_TRUE(json["triangles"].is_number_unsigned());
  EXPECT_EQ(json["triangles"].get<std::uint64_t>(), 18446744073709551615ULL);
  EXPECT_TRUE(json["closed"].is_boolean());
  EXPECT_EQ(json["kind"], "part");
  EXPECT_TRUE(json["density"].is_null());
  EXPECT_TRUE(json["reach"].is_null());
  EXPECT_TRUE(json["unset"].is_null());
  EXPECT_EQ(json["voids"].dump(), "[1.0,null]");
  EXPECT_EQ(json["cells"].dump(), "[2,3,4]");
  EXPECT_EQ(json["warnings"][0], "a \"quoted\" line");
  EXPECT_EQ(json["size"], json["volume"]);
  EXPECT_NE(LatticeJobs::TableJson(table, 2).find("\n  \"volume\": 2.5"), std::string::npos);
}

// Python's report classes take their attributes from the table of an empty report: a key that
// appeared only for some values would be missing there.
TEST(ReportTableTest, KeysOfTheDesignReportsDoNotDependOnTheirValues) {
  LatticeJobs::FillReport fill;
  fill.CellName = "bcc";
  fill.Nodes = 7;
  fill.RelativeDensity = 0.2;
  LatticeJobs::GenerateReport generate;
  generate.Cells = {2, 3, 4};
  generate.Stamped = true;
  LatticeJobs::VoronoiReport voronoi;
  voronoi.Seeds = 9;
  LatticeJobs::WeldReport weld;
  weld.MergedNodes = 3;
  LatticeJobs::CleanReport clean;
  clean.SmallParts = 1;
  EXPECT_EQ(KeysOf(TableOf(fill)), KeysOf(TableOf(LatticeJobs::FillReport{})));
  EXPECT_EQ(KeysOf(TableOf(generate)), KeysOf(TableOf(LatticeJobs::GenerateReport{})));
  EXPECT_EQ(KeysOf(TableOf(voronoi)), KeysOf(TableOf(LatticeJobs::VoronoiReport{})));
  EXPECT_EQ(KeysOf(TableOf(weld)), KeysOf(TableOf(LatticeJobs::WeldReport{})));
  EXPECT_EQ(KeysOf(TableOf(clean)), KeysOf(TableOf(LatticeJobs::CleanReport{})));
  const nlohmann::json json = nlohmann::json::parse(LatticeJobs::TableJson(TableOf(generate)));
  EXPECT_EQ(json["cells"].dump(), "[2,3,4]");
  EXPECT_EQ(json["stamped"], true);
}

} // namespace
