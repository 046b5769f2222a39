// Cells read from JSON: what is accepted, how it joins, and the refusals that name the beam or
// node at fault.
#include "UnitCell.h"
#include "BlockGeneration.h"
#include "DesignError.h"
#include "LatticeNBModel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

using LatticeDesign::BlockCounts;
using LatticeDesign::BlockSettings;
using LatticeDesign::CheckBlock;
using LatticeDesign::CountBlock;
using LatticeDesign::DesignError;
using LatticeDesign::GenerateBlock;
using LatticeDesign::UnitCell;

TEST(UnitCell, ACustomCellOnThirdsJoinsAlongItsEdge) {
  // Three beams along the x edge at y = z = 0: each row of cells gives one line of 3 n + 1
  // nodes, and rows at different y or z never meet.
  const UnitCell cell = UnitCell::FromJson(
      R"({"name": "rod", "nodes": [[0,0,0], [0.3333333333333333,0,0], [0.6666666666666666,0,0],
          [1,0,0]], "beams": [[0,1],[1,2],[2,3]], "radii": [0.1, 0.2, 0.2, 0.1]})",
      "rod.json");
  EXPECT_EQ(cell.Name(), "rod");
  // The decimals in the JSON are only the nearest doubles to 1/3 and 2/3, so a denominator of 3
  // shows that coordinates are matched to fractions within a tolerance, not compared exactly.
  EXPECT_EQ(cell.Denominator(), 3);
  BlockSettings settings;
  settings.Cells[0] = 4;
  settings.Cells[1] = 2;
  settings.Cells[2] = 3;
  const auto lattice = GenerateBlock(cell, settings);
  // Four cells in a row share their end nodes, giving 13 nodes a line rather than 16, and 2 x 3
  // rows make 78.
  EXPECT_EQ(lattice->NumNodes(), (3u * 4u + 1u) * 2u * 3u);
  EXPECT_EQ(lattice->NumBeams(), 3u * 4u * 2u * 3u);
  EXPECT_EQ(lattice->GetNbConnectedComponents(), 2 * 3);
  // The cell's own radii win over the corner and inner radii.
  EXPECT_DOUBLE_EQ(lattice->GetMinRadius(), 0.1);
  EXPECT_DOUBLE_EQ(lattice->GetMaxRadius(), 0.2);
}

// Each refusal must be a DesignError whose message opens with the source name passed to FromJson
// and holds the expected fragment.
TEST(UnitCell, RefusesCellsThatCannotTileNamingTheCulprit) {
  struct Case {
    const char* Json;
    const char* Expected;
  };
  // Beam 2 in the second case runs from 1 to 0 and still repeats beam 0, so direction does not
  // make a beam different. The number 1e999 is too large for a double and is expected to fail as
  // JSON, before the node checks.
  const Case cases[] = {
      {R"({"nodes": [[0,0,0],[1.5,0,0]], "beams": [[0,1]]})",
       "beam 0 (nodes 0 and 1) leaves the unit cube"},
      {R"({"nodes": [[0,0,0],[1,0,0],[0,1,0]], "beams": [[0,1],[0,2],[1,0]]})",
       "beam 2 (nodes 1 and 0) repeats beam 0"},
      {R"({"nodes": [[0,0,0],[1,0,0]], "beams": [[0,1],[1,1]]})",
       "beam 1 (nodes 1 and 1) joins a node to itself"},
      {R"({"nodes": [[0,0,0],[1,0,0]], "beams": [[0,2]]})", "beam 0 (nodes 0 and 2) names a node"},
      {R"({"nodes": [[0,0,0],[0,0,0]], "beams": []})", "node 1 repeats the position of node 0"},
      {R"({"nodes": [[0,0,-0.5]], "beams": []})", "node 0 has the coordinate"},
      {R"({"nodes": [[0,0,0],[0.123456789,0,0]], "beams": [[0,1]]})", "not fractions"},
      {R"({"nodes": [[0,0,0],[1,0,0]], "beams": [[0,1]], "radii": [0.1]})", "one number per node"},
      {R"({"nodes": [[0,0,0],[1,0,0]], "beams": [[0,1]], "radii": [0.1, -1]})",
       "node 1 has a radius"},
      {R"({"nodes": [[0,0]], "beams": []})", "node 0 must be three numbers"},
      {R"({"nodes": [[0,0,0],[1,0,0]], "beams": [[0,-1]]})", "beam 0 must be two node indices"},
      {R"({"nodes": [], "beams": {}})", "needs a \"nodes\" array"},
      {R"({"nodes": [[0,0,0]],)", "not valid JSON"},
      {R"({"nodes": [[1e999,0,0]], "beams": []})", "not valid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Json);
    try {
      UnitCell::FromJson(c.Json, "cell.json");
      // Reached only when FromJson returns. The failure is recorded without leaving the loop, so
      // the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const DesignError& error) {
      const std::string message = error.what();
      // Searching backwards from position 0 can match only at the start, which makes this a prefix
      // test.
      EXPECT_EQ(message.rfind("cell.json: ", 0), 0u) << message;
      EXPECT_NE(message.find(c.Expected), std::string::npos) << message;
    }
  }
  EXPECT_THROW(UnitCell::FromFile("/nonexistent/cell.json"), DesignError);
  EXPECT_THROW(UnitCell::BuiltIn("hexagonal"), DesignError);
}

// A name from the file is kept printable wherever it is shown: controls escaped, text kept.
TEST(UnitCell, CustomNamesComeOutAsOnePrintableLine) {
  struct Case {
    const char* Json;
    const char* Name;
  };
  // The raw strings hand the JSON parser its escapes untouched: \n becomes a real newline there,
  // and the name must show it as a backslash and an n. A backslash in the text is doubled, so it
  // cannot be mistaken for an escape, and the UTF-8 bytes of an accented letter pass unchanged.
  const Case cases[] = {
      {R"("plain rod")", "plain rod"},
      {R"("two\nlines")", "two\\nlines"},
      {R"("tab\there")", "tab\\there"},
      {R"("\u001b[31mred")", "\\x1b[31mred"},
      {R"("back\\slash")", "back\\\\slash"},
      {R"("del\u007f")", "del\\x7f"},
      {R"("cr\r")", "cr\\r"},
      {R"("\u00e9t\u00e9")", "\xc3\xa9t\xc3\xa9"},
  };
  for (const Case& c : cases) {
    // Json is spliced in without quotes because each case brings its own.
    const UnitCell cell = UnitCell::FromJson(
        std::string(R"({"name": )") + c.Json + R"(, "nodes": [[0,0,0],[1,0,0]], "beams": [[0,1]]})",
        "cell.json");
    EXPECT_EQ(cell.Name(), c.Name) << c.Json;
  }
}
