// `lattice stiffness` and `lattice export -o model.inp` end to end: the options reach the solver
// (axis, case, material), the figures and files come out, and bad input gets one line.
#include "ScratchFolder.h"
#include "ToolChecks.h"
#include "ToolRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using nlohmann::json;

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// Works on one block of 3 x 3 x 3 cells, measuring 3 by 3 by 4.5, and compares runs that differ in
// a single option, so a changed figure shows that the option had an effect.
TEST(StiffnessToolTest, AxisCaseAndMaterialReachTheSolver) {
  ScratchFolder folder;
  // Cells stretched along z: the struts lean towards z, so the block is stiffer along z.
  RunOk(folder, {"generate", "-c", "bcc", "-n", "3", "-s", "1", "1", "1.5", "-r", "0.05", "-o",
                 "block.zms"});
  // Runs the solver with a fixed material, appends the options under test and returns the parsed
  // JSON.
  const auto modulus = [&folder](const std::vector<std::string>& extra) {
    std::vector<std::string> arguments = {"stiffness", "block.zms", "--modulus", "1000",
                                          "--poisson", "0.3",       "--json"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return json::parse(RunOk(folder, arguments).Out);
  };
  const json alongX = modulus({"--axis", "x"});
  const json alongZ = modulus({"--axis", "z", "--strain", "-0.02", "--buckling", "2"});
  // Fatal, because the next check indexes both factors; they must come in ascending order.
  ASSERT_EQ(alongZ["buckling_factors"].size(), 2U);
  EXPECT_LE(alongZ["buckling_factors"][0].get<double>(),
            alongZ["buckling_factors"][1].get<double>());
  // No case was named on the command line, so axial is the default.
  EXPECT_EQ(alongX["case"], "axial");
  EXPECT_LT(alongX["effective_modulus"].get<double>(), alongZ["effective_modulus"].get<double>());
  EXPECT_DOUBLE_EQ(alongZ["strain"].get<double>(), -0.02);
  // Three cells of 1.5 along z make 4.5. The area across x is the y extent times the z extent, 3 *
  // 4.5 = 13.5.
  EXPECT_DOUBLE_EQ(alongZ["length"].get<double>(), 4.5);
  EXPECT_DOUBLE_EQ(alongX["area"].get<double>(), 3.0 * 4.5);
  // Twice the modulus, twice E*; Euler-Bernoulli beams are stiffer than Timoshenko's.
  const json doubled = json::parse(RunOk(folder, {"stiffness", "block.zms", "--modulus", "2000",
                                                  "--poisson", "0.3", "--axis", "x", "--json"})
                                       .Out);
  // The response is linear in the modulus, but the figures come from a numerical solution, hence a
  // relative tolerance instead of equality.
  EXPECT_NEAR(doubled["effective_modulus"].get<double>(),
              2.0 * alongX["effective_modulus"].get<double>(),
              1e-9 * alongX["effective_modulus"].get<double>());
  EXPECT_GT(modulus({"--axis", "x", "--euler-bernoulli"})["effective_modulus"].get<double>(),
            alongX["effective_modulus"].get<double>());

  const json periodic = modulus({"--periodic"});
  EXPECT_EQ(periodic["case"], "periodic");
  // Six rows, one for each independent strain component. The moduli are indexed by axis, so the
  // check below repeats the comparison of x with z for the periodic case.
  EXPECT_EQ(periodic["stiffness_matrix"].size(), 6U);
  EXPECT_LT(periodic["youngs_modulus"][0].get<double>(),
            periodic["youngs_modulus"][2].get<double>());

  // Clamps all six degrees of freedom on the bottom plane and pulls the top plane, at the block's
  // full height of 4.5, with -2 along z.
  folder.Write("loads.json", R"({"sets": [{"plane": {"axis": "z", "at": 0},
      "fix": ["ux", "uy", "uz", "rx", "ry", "rz"]}, {"plane": {"axis": "z", "at": 4.5},
      "force": [0, 0, -2]}]})");
  const json custom = modulus({"--loads", "loads.json", "--per-beam", "--yield", "100"});
  EXPECT_EQ(custom["case"], "custom");
  // Equilibrium: the supports must answer the applied -2 with +2.
  EXPECT_NEAR(custom["reaction"][2].get<double>(), 2.0, 1e-9);
  // The two arrays run in parallel, one entry of each per beam.
  EXPECT_EQ(custom["beam_utilisation"].size(), custom["beam_von_mises"].size());
  EXPECT_GT(custom["max_utilisation"].get<double>(), 0.0);
}

TEST(StiffnessToolTest, WritesTheResultAndTheCalculixDeck) {
  ScratchFolder folder;
  RunOk(folder, {"generate", "-c", "octet", "-n", "2", "-r", "0.03", "-o", "octet.zms"});
  const ToolRun run = RunOk(folder, {"stiffness", "octet.zms", "--modulus", "1", "--poisson", "0.3",
                                     "--yield", "0.5", "-o", "result.vtu"});
  EXPECT_NE(run.Out.find("E* = "), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("wrote result.vtu"), std::string::npos) << run.Out;
  const std::string vtu = folder.Read("result.vtu");
  // The names are searched with their quotes, so a longer array name that merely contains one of
  // them does not match.
  for (const char* array : {"\"displacement\"", "\"von_mises\"", "\"utilisation\"",
                            "\"axial_force_start\"", "\"bending_moment_z_end\""}) {
    EXPECT_NE(vtu.find(array), std::string::npos) << array;
  }
  RunOk(folder, {"export", "octet.zms", "-o", "model.inp", "--modulus", "1000",
                 "--elements-per-beam", "3"});
  const std::string deck = folder.Read("model.inp");
  // The expected beam count comes from a separate command, not from the deck that is being
  // checked.
  const json info = json::parse(RunOk(folder, {"info", "octet.zms", "--json"}).Out);
  const std::size_t beams = info["beams"].get<std::size_t>();
  // Each block of elements needs its own section, so the two keywords must occur equally often.
  EXPECT_EQ(Count(deck, "*ELEMENT, TYPE=B32"), Count(deck, "*BEAM SECTION"));
  // The export was given no Poisson's ratio, so 0.3 is the default it writes.
  EXPECT_NE(deck.find("*ELASTIC\n1000, 0.3"), std::string::npos);
  // One line per element after the element headers: 3 per beam.
  std::size_t elements = 0;
  // Set while the lines being read belong to an element block. Any other line starting with an
  // asterisk ends the block, which keeps nodes and section data out of the count.
  bool inElements = false;
  for (std::size_t at = 0, next; at < deck.size(); at = next + 1) {
    next = deck.find('\n', at);
    const std::string line = deck.substr(at, next - at);
    // rfind with position 0 can match only at the start of the line, so this is a prefix test.
    if (line.rfind('*', 0) == 0) {
      inElements = line.rfind("*ELEMENT", 0) == 0;
    } else if (inElements) {
      ++elements;
    }
  }
  EXPECT_EQ(elements, 3 * beams);
  // --format names the deck whatever the output's extension.
  RunOk(folder, {"export", "octet.zms", "-o", "model.txt", "--format", "inp", "--modulus", "1000",
                 "--elements-per-beam", "3"});
  // The decks must agree byte for byte, so nothing in them may depend on the output's name.
  EXPECT_EQ(folder.Read("model.txt"), deck);
}

TEST(StiffnessToolTest, BadInputGetsOneLine) {
  ScratchFolder folder;
  RunOk(folder, {"generate", "-c", "bcc", "-n", "1", "-o", "cell.zms"});
  struct Case {
    std::vector<std::string> Arguments;
    int Status;
    const char* Line;
  };
  const std::vector<std::string> base = {"stiffness", "cell.zms", "--modulus", "1"};
  // Cases with status 1 expect a message with the "lattice: " prefix, those with status 2 only a
  // telling fragment. A ratio of 0.5 is the excluded end of the range, so it tests the limit
  // itself.
  const Case cases[] = {
      {{"stiffness", "cell.zms", "--modulus", "1", "--poisson", "0.5"},
       1,
       "lattice: Poisson's ratio must lie inside (-1, 0.5), not 0.5"},
      {{"stiffness", "cell.zms", "--modulus", "-1", "--poisson", "0.3"},
       1,
       "lattice: Young's modulus must be a positive finite number, not -1"},
      {{"stiffness", "cell.zms", "--modulus", "1", "--poisson", "0.3", "--solver", "lu"},
       2,
       "--solver"},
      {{"stiffness", "cell.zms", "--modulus", "1", "--poisson", "0.3", "--periodic", "--buckling",
        "2"},
       1,
       "lattice: buckling belongs to the axial case and load files, not the periodic case"},
      {{"stiffness", "cell.zms", "--modulus", "1", "--poisson", "0.3", "--per-beam"},
       2,
       "--per-beam needs --json"},
      {{"stiffness", "cell.zms", "--modulus", "1", "--poisson", "0.3", "-o", "r.vtk"},
       2,
       "name it .vtu"},
      {{"stiffness", "cell.zms", "--modulus", "1", "--poisson", "0.3", "--loads", "none.json"},
       1,
       "lattice: cannot read the load file none.json"},
      {{"stiffness", "cell.zms", "--modulus", "1", "--poisson", "0.3", "--periodic", "--strain",
        "0.1"},
       2,
       "--strain belongs to the axial case"},
  };
  for (const Case& c : cases) {
    const ToolRun run = ToolRun::Of(c.Arguments, folder.Path());
    EXPECT_EQ(run.Status, c.Status) << run.Err;
    // Fatal, so the first case with more or less than one line on standard error ends the test.
    ASSERT_EQ(run.ErrLines().size(), 1U) << run.Err;
    EXPECT_NE(run.Err.find(c.Line), std::string::npos) << run.Err;
  }
  // Checked once after all the cases: none of them may have written a result, r.vtk included.
  EXPECT_EQ(folder.Entries(), (std::set<std::string>{"cell.zms"}));
}

} // namespace
