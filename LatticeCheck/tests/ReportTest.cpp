// The writers: the summary, the flags as CSV, JSON and VTK, and the page's embedded arrays, each
// read back and compared with the check's result.
#include "CheckError.h"
#include "CheckReport.h"
#include "LatticeChecker.h"
#include "ViewPage.h"

#include "Interrupter.h"
#include "LatticeNBModel.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using namespace LatticeCheck;
using nlohmann::json;

namespace {

// Limits matched to the lattice below, so that each planted fault breaks its own limit. The
// compensation adds 0.1 to a flat strut and nothing to a vertical one, which makes the as-built
// diameters in the reports differ from the drawn ones.
PrinterProfile Profile() {
  PrinterProfile profile;
  profile.Name = "writers";
  profile.MinStrutDiameter = 0.4;
  profile.MinStrutAngleDegrees = 30.0;
  profile.MaxUnsupportedSpan = 2.5;
  profile.MinBeamLength = 0.5;
  profile.MaxNodeRatio = 2.0;
  profile.Compensation = {{0.0, 0.1}, {90.0, 0.0}};
  return profile;
}

// Nodes 10..14: a thin flat beam 10-11 on the plate, a vertical beam 11-12, a short beam 12-13,
// and node 14 floating alone.
std::unique_ptr<LatticeNBModel> Flagged() {
  // Node ids start at 10 and beam ids at 7, so a writer that put out a storage index instead of an
  // id would be caught.
  auto lattice = std::make_unique<LatticeNBModel>();
  lattice->AddNode(0, 0, 0, 10);
  lattice->AddNode(1, 0, 0, 11);
  lattice->AddNode(1, 0, 1, 12);
  lattice->AddNode(1, 0, 1.3, 13);
  lattice->AddNode(5, 5, 5, 14);
  // The narrower end decides: 2 * 0.1 + 0.1 of growth at 0 deg = 0.3, below the limit of 0.4.
  lattice->AddBeam(10, 11, 7, 0.1, 0.3);
  lattice->AddBeam(11, 12, 8, 0.3, 0.3);
  // 1.3 - 1 = 0.3 long, below the minimum of 0.5.
  lattice->AddBeam(12, 13, 9, 0.3, 0.3);
  return lattice;
}

// Decodes by shifting six bits per character into group and taking a byte off whenever eight are
// waiting. Bits already used stay in group, but the cast to eight bits drops them. Decoding ends
// at the first padding sign or foreign character. For "AQ==", A is 0 and Q is 16, giving 12 bits;
// 16 >> 4 yields the single byte 1.
std::vector<std::uint8_t> Base64(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  unsigned group = 0;
  int bits = 0;
  for (const char c : text) {
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* at = std::strchr(alphabet, c);
    if (c == '=' || at == nullptr) {
      break;
    }
    group = (group << 6) | static_cast<unsigned>(at - alphabet);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<std::uint8_t>(group >> bits));
    }
  }
  return bytes;
}

} // namespace

TEST(CheckReport, SummaryAndFlagsAgreeWithTheResult) {
  const auto lattice = Flagged();
  LatticeProgress::Interrupter progress;
  const CheckResult result = CheckLattice(*lattice, Profile(), {}, progress);
  ASSERT_FALSE(result.Passed());

  const json summary = json::parse(SummaryJson(result, Profile()));
  EXPECT_EQ(summary["passed"], false);
  // The three beams join nodes 10 to 13 into one part, and node 14 is a part by itself.
  EXPECT_EQ(summary["parts"], 2);
  EXPECT_EQ(summary["rules"]["thin_strut"], 1);
  EXPECT_EQ(summary["rules"]["short_beam"], 1);
  EXPECT_EQ(summary["rules"]["floating_part"], 1);
  // The flat beam lies under the 30 deg limit, but its 1 mm length is within the 2.5 mm span. The
  // rule is still listed, with a zero count.
  EXPECT_EQ(summary["rules"]["overhang"], 0);

  std::ostringstream text;
  WriteSummaryText(result, Profile(), text);
  // The run of spaces is part of the expected column layout, so a change of padding in the writer
  // must be repeated here.
  EXPECT_NE(text.str().find("thin_strut                 1 beams FAIL"), std::string::npos)
      << text.str();
  EXPECT_NE(text.str().find("overhang                   0 beams ok"), std::string::npos);
  EXPECT_EQ(text.str().substr(text.str().size() - 5), "FAIL\n");

  std::ostringstream csv;
  WriteFlagsCsv(*lattice, result, csv);
  // Only flagged items get a row, so beam 8 is absent. Several rules on one item are joined with a
  // bar, and a node leaves the angle and diameter columns empty. The long decimals are the float
  // values of 0.3 and 0.6 at nine significant digits.
  EXPECT_EQ(csv.str(), "kind,id,rules,angle_deg,as_built_diameter\n"
                       "beam,7,thin_strut,0,0.300000012\n"
                       "beam,9,short_beam,90,0.600000024\n"
                       "node,14,unsupported_node|floating_part,,\n");

  const json flags = json::parse(FlagsJson(*lattice, result));
  ASSERT_EQ(flags["beams"].size(), 2U);
  EXPECT_EQ(flags["beams"][0]["id"], 7);
  EXPECT_EQ(flags["beams"][0]["rules"], json::array({"thin_strut"}));
  EXPECT_EQ(flags["nodes"][0]["rules"], json::array({"unsupported_node", "floating_part"}));

  // The VTK file's cell flags, read back in beam order.
  std::ostringstream vtk;
  WriteFlagsVtk(*lattice, result, vtk);
  std::istringstream in(vtk.str());
  std::string word;
  while (in >> word && word != "CELL_DATA") {
  }
  // Seven words stand between CELL_DATA and the first flag; this count must follow any change to
  // that header.
  std::string skip;
  in >> skip >> skip >> skip >> skip >> skip >> skip >> skip;
  std::vector<int> cells(3);
  for (int& cell : cells) {
    in >> cell;
  }
  EXPECT_EQ(cells,
            (std::vector<int>{FlagOf(CheckRule::ThinStrut), 0, FlagOf(CheckRule::ShortBeam)}));

  // A result of another lattice is refused.
  LatticeNBModel other;
  EXPECT_THROW(WriteFlagsCsv(other, result, csv), CheckError);
}

TEST(ViewPage, CarriesThePositionsFlagsAndScriptsInThePage) {
  const auto lattice = Flagged();
  LatticeProgress::Interrupter progress;
  const CheckResult result = CheckLattice(*lattice, Profile(), {}, progress);
  ViewInput input;
  // The angle brackets must be escaped in the HTML title, yet come back unchanged from the
  // embedded JSON.
  input.Title = "a <test>";
  input.Check = &result;
  // Nine coordinates, three corners of x, y and z, make one triangle.
  input.SolidTriangles = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  std::ostringstream page;
  WriteViewPage(*lattice, input, page);
  const std::string html = page.str();
  EXPECT_NE(html.find("<title>a &lt;test&gt;</title>"), std::string::npos);
  EXPECT_NE(html.find("var LatticeThree="), std::string::npos);
  EXPECT_NE(html.find("Permission is hereby granted"), std::string::npos);
  const std::string open = "<script id=\"lattice-data\" type=\"application/json\">\n";
  const std::size_t start = html.find(open);
  ASSERT_NE(start, std::string::npos);
  // Searching from the data block's own opening tag skips the closing tags of any scripts before
  // it.
  const std::size_t end = html.find("\n</script>", start);
  const json data = json::parse(html.substr(start + open.size(), end - start - open.size()));
  EXPECT_EQ(data["title"], "a <test>");
  EXPECT_EQ(data["beams"], 3);
  EXPECT_EQ(data["solidTriangles"], 1);
  // Positions are taken about the middle of the box (x 0..5, y 0..5, z 0..5).
  const std::vector<std::uint8_t> bytes = Base64(data["positions"].get<std::string>());
  // Five nodes, three coordinates, four bytes each. The check must stop the test on a mismatch,
  // because the copy below writes into room for exactly 15 floats.
  ASSERT_EQ(bytes.size(), 5U * 3U * 4U);
  std::vector<float> positions(15);
  std::memcpy(positions.data(), bytes.data(), bytes.size());
  EXPECT_EQ(positions[0], -2.5F);
  // Index 3 is node 13, the fourth added, and offset 2 is its z. Likewise 3 * 4 + 1 below is the y
  // of node 14: 5 - 2.5 = 2.5.
  EXPECT_EQ(positions[3 * 3 + 2], 1.3F - 2.5F);
  EXPECT_EQ(positions[3 * 4 + 1], 2.5F);
  EXPECT_EQ(
      Base64(data["beamFlags"].get<std::string>()),
      (std::vector<std::uint8_t>{FlagOf(CheckRule::ThinStrut), 0, FlagOf(CheckRule::ShortBeam)}));
  // Two node references of four bytes for each of the three beams.
  EXPECT_EQ(Base64(data["ends"].get<std::string>()).size(), 3U * 2U * 4U);

  // Eight coordinates no longer form whole triangles, so the writer must refuse them.
  input.SolidTriangles.pop_back();
  EXPECT_THROW(WriteViewPage(*lattice, input, page), CheckError);
}
