// `lattice check` and `lattice view` end to end: the exit status says whether the lattice passes,
// the summary, flags and VTK files say what broke, and bad profiles and options are refused in
// one line.
#include "CubeStl.h"
#include "ScratchFolder.h"
#include "ToolRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

const std::string Profiles = LATTICE_TOOL_PROFILES_DIR;

void Generate(const ScratchFolder& folder, const std::vector<std::string>& options) {
  std::vector<std::string> arguments = {"generate", "-o", "lattice.zms"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  const ToolRun run = ToolRun::Of(arguments, folder.Path());
  ASSERT_EQ(run.Status, 0) << run.Err;
}

} // namespace

TEST(CheckCommandTest, ExitStatusSummaryAndFlagFilesTellWhatBreaks) {
  const ScratchFolder folder;
  // bcc struts rise at 35.3 deg: above the metal profile's 35 deg built along z. Built along
  // (1, 1, 0), the half of them along (1, -1, +-1) lie flat and the other half rise at 54.7 deg;
  // each is 1.73 long, over the 1 mm span.
  Generate(folder, {"-c", "bcc", "-n", "4", "-s", "2", "-r", "0.2"});
  const std::string metal = Profiles + "/powder-bed-metal.json";
  const ToolRun pass = ToolRun::Of({"check", "lattice.zms", "--printer", metal}, folder.Path());
  EXPECT_EQ(pass.Status, 0) << pass.Err;
  EXPECT_NE(pass.Out.find("\nPASS\n"), std::string::npos) << pass.Out;

  const ToolRun fail = ToolRun::Of({"check", "lattice.zms", "--printer", metal, "--build-direction",
                                    "1,1,0", "--json", "-o", "flags.csv", "--vtk", "flags.vtk"},
                                   folder.Path());
  EXPECT_EQ(fail.Status, 3) << fail.Err;
  const json summary = json::parse(fail.Out);
  EXPECT_EQ(summary["passed"], false);
  EXPECT_NEAR(summary["build_direction"][0].get<double>(), std::sqrt(0.5), 1e-12);
  EXPECT_EQ(summary["build_direction"][2], 0.0);
  EXPECT_EQ(summary["rules"]["overhang"], 256);
  EXPECT_EQ(summary["rules"]["thin_strut"], 0);
  // Nodes on the block's lower side have only level and rising beams; with a plate tolerance
  // over the block's size every node stands on the plate.
  EXPECT_GT(summary["rules"]["unsupported_node"], 0);
  const ToolRun tolerant =
      ToolRun::Of({"check", "lattice.zms", "--printer", metal, "--build-direction", "1,1,0",
                   "--plate-tolerance", "100", "--json"},
                  folder.Path());
  EXPECT_EQ(json::parse(tolerant.Out)["rules"]["unsupported_node"], 0) << tolerant.Out;
  const std::string csv = folder.Read("flags.csv");
  EXPECT_EQ(csv.rfind("kind,id,rules,angle_deg,as_built_diameter\n", 0), 0U) << csv.substr(0, 200);
  // Every flagged beam is an overhang, and nothing else.
  std::istringstream lines(csv);
  std::string line;
  std::size_t beamLines = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("beam,", 0) == 0) {
      ++beamLines;
      const std::size_t rules = line.find(',', 5) + 1;
      EXPECT_EQ(line.substr(rules, line.find(',', rules) - rules), "overhang") << line;
    }
  }
  EXPECT_EQ(beamLines, 256U);
  EXPECT_NE(folder.Read("flags.vtk").find("CELL_DATA 512\nSCALARS flags int 1"), std::string::npos);

  ASSERT_EQ(
      ToolRun::Of({"check", "lattice.zms", "--printer", metal, "-o", "flags.json"}, folder.Path())
          .Status,
      0);
  EXPECT_EQ(json::parse(folder.Read("flags.json")), json::parse(R"({"beams": [], "nodes": []})"));
}

TEST(CheckCommandTest, ViewWritesOnePageWithTheFindings) {
  const ScratchFolder folder;
  Generate(folder, {"-c", "cubic", "-n", "2", "-s", "2", "-r", "0.1"});
  const ToolRun run = ToolRun::Of(
      {"view", "lattice.zms", "--check", Profiles + "/powder-bed-metal.json", "-o", "view.html"},
      folder.Path());
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out,
            "wrote view.html: 27 nodes, 54 beams, fails powder-bed metal (laser, 30 um layers)\n");
  const std::string page = folder.Read("view.html");
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0U);
  EXPECT_NE(page.find("\"checked\":true"), std::string::npos);
  // Nothing is fetched when the page is shown: no script, style or image is linked.
  for (const char* link : {"<script src", "<link", "<img", "@import"}) {
    EXPECT_EQ(page.find(link), std::string::npos) << link;
  }
}

TEST(CheckCommandTest, SkinnedPartsFailOnTrappedVoidsAndNarrowDrainHoles) {
  const ScratchFolder folder;
  // A 2 x 2 x 2 block of 1 mm cubic cells, radius 0.1, in a 2 mm cube with a 0.2 mm skin. The
  // profile lets the struts pass, so the skin alone decides; its drain holes start at 0.3 mm.
  Generate(folder, {"--cells", "2", "--radius", "0.1"});
  folder.Write("cube.stl", CubeStl(2.0));
  std::ifstream resin(Profiles + "/resin.json");
  json profile = json::parse(resin);
  profile["min_strut_diameter"]["value"] = 0.1;
  profile["min_drain_hole_diameter"]["value"] = 0.3;
  folder.Write("profile.json", profile.dump());
  const std::vector<std::string> skinned = {
      "check", "lattice.zms", "--printer", "profile.json", "--skin", "cube.stl", "--skin-thickness",
      "0.2",   "--voxel",     "0.05",      "--json"};
  // The lattice's space inside the skin: at most (2 - 2 * 0.2)^3 less the struts.
  const double inner = std::pow(2.0 - 2 * 0.2, 3);
  struct Case {
    std::vector<std::string> Holes;
    int Status;
    std::size_t Voids;
    int DrainTooSmall;
  };
  const std::vector<Case> cases = {
      {{}, 3, 1, 0},
      {{"--drain-holes", "2", "--drain-diameter", "0.4"}, 0, 0, 0},
      {{"--drain-holes", "2", "--drain-diameter", "0.2"}, 3, 0, 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = skinned;
    arguments.insert(arguments.end(), c.Holes.begin(), c.Holes.end());
    const ToolRun run = ToolRun::Of(arguments, folder.Path());
    SCOPED_TRACE(c.Holes.empty() ? "no holes" : c.Holes.back());
    ASSERT_EQ(run.Status, c.Status) << run.Err << run.Out;
    const json summary = json::parse(run.Out);
    EXPECT_EQ(summary["passed"], c.Status == 0);
    EXPECT_EQ(summary["rules"]["trapped_void"], c.Voids);
    EXPECT_EQ(summary["rules"]["drain_hole_too_small"], c.DrainTooSmall);
    ASSERT_EQ(summary["trapped_voids"].size(), c.Voids);
    for (const json& volume : summary["trapped_voids"]) {
      EXPECT_GT(volume.get<double>(), 0.5 * inner);
      EXPECT_LT(volume.get<double>(), inner);
    }
    EXPECT_EQ(summary["drain_holes"]["min_diameter"], 0.3);
    for (const char* rule : {"thin_strut", "overhang", "unsupported_node", "floating_part"}) {
      EXPECT_EQ(summary["rules"][rule], 0) << rule;
    }
  }

  // The text summary names both rules.
  std::vector<std::string> text(skinned.begin(), skinned.end() - 1);
  text.insert(text.end(), {"--drain-holes", "1", "--drain-diameter", "0.2"});
  const ToolRun narrow = ToolRun::Of(text, folder.Path());
  EXPECT_EQ(narrow.Status, 3) << narrow.Err;
  EXPECT_NE(narrow.Out.find("drain hole below min_drain_hole_diameter: 0.2 < 0.3 mm"),
            std::string::npos)
      << narrow.Out;
  EXPECT_NE(narrow.Out.find("trapped_void"), std::string::npos) << narrow.Out;
}

TEST(CheckCommandTest, RefusesBadInputInOneLine) {
  const ScratchFolder folder;
  Generate(folder, {"-n", "1"});
  folder.Write("bad.json", R"({"name": "x"})");
  struct Case {
    std::vector<std::string> Arguments;
    int Status;
    std::string Line;
  };
  const std::vector<Case> cases = {
      {{"check", "lattice.zms", "--printer", "bad.json"},
       1,
       "lattice: bad.json: missing key 'build_direction'"},
      {{"check", "lattice.zms", "--printer", "none.json"}, 1, "lattice: none.json: cannot be read"},
      {{"check", "lattice.zms", "--printer", Profiles + "/resin.json", "-o", "flags.txt"},
       1,
       "lattice: flags.txt: flags are written as .csv or .json, not .txt"},
      {{"check", "lattice.zms", "--printer", Profiles + "/resin.json", "--build-direction",
        "0,0,0"},
       1,
       "lattice: the build direction must be a finite vector other than 0"},
      {{"check", "lattice.zms", "--printer", Profiles + "/resin.json", "--drain-holes", "2"},
       1,
       "lattice: --skin-thickness, --drain-holes, --drain-diameter and --voxel need --skin PART"},
      {{"check", "lattice.zms", "--printer", Profiles + "/resin.json", "--skin", "cube.stl"},
       1,
       "lattice: --skin needs --skin-thickness"},
      {{"check", "lattice.zms", "--printer", Profiles + "/resin.json", "--skin", "cube.obj",
        "--skin-thickness", "0.2"},
       1,
       "lattice: cube.obj: a part is read from .stl or .3mf files, not .obj"},
      {{"check", "lattice.zms", "--printer", Profiles + "/resin.json", "--skin", "cube.stl",
        "--skin-thickness", "0.2", "--drain-holes", "2"},
       1,
       "lattice: --drain-holes needs --drain-diameter"},
      {{"view", "lattice.zms", "--build-direction", "1,0,0", "-o", "view.html"},
       1,
       "lattice: --build-direction needs --check"},
      {{"view", "lattice.zms", "-o", "view.png"},
       1,
       "lattice: view.png: the view is an .html page, not .png"},
      {{"view", "lattice.zms", "--mesh", "none.stl", "-o", "view.html"},
       1,
       "lattice: cannot read none.stl"},
  };
  for (const Case& c : cases) {
    const ToolRun run = ToolRun::Of(c.Arguments, folder.Path());
    SCOPED_TRACE(c.Line);
    EXPECT_EQ(run.Status, c.Status);
    ASSERT_EQ(run.ErrLines().size(), 1U) << run.Err;
    EXPECT_EQ(run.ErrLines()[0].rfind(c.Line, 0), 0U) << run.Err;
  }
  EXPECT_EQ(ToolRun::Of({"check", "lattice.zms", "--printer", Profiles + "/resin.json",
                         "--build-direction", "1,0"},
                        folder.Path())
                .Status,
            2);
}
