// `lattice mesh` and `info --volume` end to end: a stamped and a joined lattice become STL and 3MF
// meshes that admesh and lib3mf accept, bad values are refused without a file left behind.
#include "CubeStl.h"
#include "ScratchFolder.h"
#include "ThreeMfFile.h"
#include "ToolChecks.h"
#include "ToolRun.h"

#include "LatticeNBModel.h"
#include "LatticeStreamServices.h"
#include "ZURMathStream.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <set>
#include <string>

namespace {

// A joined lattice: two bcc cells sharing their face's corner nodes.
void SaveJoinedCells(const std::string& path) {
  // Corner ids follow the loop order with i fastest, so node (i, j, k) has id (k * 2 + j) * 3 + i.
  // The twelve corners take ids 0 to 11.
  LatticeNBModel lattice;
  std::uint32_t id = 0;
  for (int k = 0; k <= 1; ++k) {
    for (int j = 0; j <= 1; ++j) {
      for (int i = 0; i <= 2; ++i) {
        lattice.AddNode(i, j, k, id++);
      }
    }
  }
  // Repeats the numbering of the loops above, so the two must change together: corner (2, 1, 1) is
  // (2 + 1) * 3 + 2 = 11, the last corner node.
  const auto corner = [](int i, int j, int k) {
    return static_cast<std::uint32_t>((k * 2 + j) * 3 + i);
  };
  std::uint32_t beam = 0;
  for (int cell = 0; cell < 2; ++cell) {
    // The counter runs on from the corners, which gives the two centres ids 12 and 13.
    const std::uint32_t centre = id++;
    lattice.AddNode(cell + 0.5, 0.5, 0.5, centre);
    for (int c = 0; c < 8; ++c) {
      // The three bits of c choose the corner. In cell 0, c = 5 means i = 1, j = 0, k = 1, which
      // is node 7. Cell 0's corners at i = 1 are also cell 1's near corners, so four nodes serve
      // both cells.
      lattice.AddBeam(centre, corner(cell + (c & 1), c >> 1 & 1, c >> 2 & 1), beam++, 0.1, 0.06);
    }
  }
  ZURMathStream stream;
  // A fatal assertion leaves only this function, which must therefore return void. The calling
  // test carries on without the file.
  ASSERT_GE(LatticeStreamServices::Stream(stream, lattice), 0);
  stream.SaveToFile(path);
}

// The triangle count the tool reports: "wrote F: KIND, N triangles, ...".
long TrianglesOf(const std::string& out) {
  // Both positions frame the number: the last ", " before " triangles" ends just ahead of the
  // first digit. Text without " triangles" gives -1, which no caller can take for a real count.
  const std::string::size_type at = out.find(" triangles");
  const std::string::size_type from = out.rfind(", ", at);
  return at == std::string::npos ? -1 : std::stol(out.substr(from + 2, at - from - 2));
}

// admesh's report on an STL file, with every repair it offers switched on; empty if it failed.
std::string AdmeshReport(const std::string& admesh, const std::string& path) {
  // The quotes carry paths with spaces through the shell, and 2>&1 puts admesh's error messages
  // into the same text as its report.
  FILE* pipe = popen(("'" + admesh + "' '" + path + "' 2>&1").c_str(), "r");
  std::string output;
  if (pipe == nullptr) {
    return output;
  }
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    output.append(buffer, got);
  }
  // The pipe is read to its end before it is closed. Output from a run that ended with a non-zero
  // status is dropped, so a partial report is never evaluated.
  return pclose(pipe) == 0 ? output : std::string();
}

// Reads the first whole number after the colon that follows the label; std::stol skips the padding
// and stops at the next non-digit. A missing label gives -1, which differs from the 0 and 1 the
// test expects.
long AdmeshField(const std::string& output, const std::string& label) {
  const std::string::size_type at = output.find(label);
  return at == std::string::npos ? -1 : std::stol(output.substr(output.find(':', at) + 1));
}

// Each lattice goes through three exports at the same voxel size: STL, plain 3MF, and 3MF with
// beams. The triangle count printed for the STL is the reference for the other two, so a different
// voxel size in one of them would break the comparison.
TEST(MeshToolTest, StampedAndJoinedLatticesBecomeSoundStlAnd3mf) {
  ScratchFolder folder;
  RunOk(folder, {"generate", "--cells", "2", "--radius", "0.08", "-o", "stamped.zms"});
  SaveJoinedCells(folder.File("joined.zms"));
  // Declaring name as std::string turns each literal into a string, which lets the + expressions
  // below build file names.
  for (const std::string name : {"stamped", "joined"}) {
    const ToolRun stl =
        RunOk(folder, {"mesh", name + ".zms", "-o", name + ".stl", "--voxel", "0.03"});
    EXPECT_NE(stl.Out.find("binary STL"), std::string::npos) << stl.Out;
    EXPECT_NE(stl.Out.find("closed and manifold, 1 shell"), std::string::npos) << stl.Out;
    // The count is -1 if the report has no triangle figure; the fatal check below then stops the
    // test before the value is cast to an unsigned type.
    const long triangles = TrianglesOf(stl.Out);
    // Decimated: a few hundred triangles for these few beams.
    ASSERT_GT(triangles, 500) << stl.Out;
    // Binary STL is an 80-byte header, a 4-byte count and 50 bytes per triangle, so 1000 triangles
    // make 50084 bytes.
    EXPECT_EQ(folder.Read(name + ".stl").size(), 84u + 50u * static_cast<std::size_t>(triangles));

    // The path is fixed at build time. NOTFOUND is what CMake leaves when a program search fails.
    const std::string admesh = LATTICE_TOOL_ADMESH;
    if (!admesh.empty() && admesh.find("NOTFOUND") == std::string::npos) {
      const std::string report = AdmeshReport(admesh, folder.File(name + ".stl"));
      // Stops here if admesh could not run or failed, since every field would otherwise read as
      // -1.
      ASSERT_NE(report, "");
      // Any count above zero means admesh found something to mend in the mesh.
      for (const char* label : {"Total disconnected facets", "Degenerate facets", "Edges fixed",
                                "Facets reversed", "Backwards edges"}) {
        EXPECT_EQ(AdmeshField(report, label), 0) << name << ": " << label << "\n" << report;
      }
      // admesh's part count has to agree with the single shell the tool reported.
      EXPECT_EQ(AdmeshField(report, "Number of parts"), 1) << report;
    } else {
      // A missing admesh fails the test instead of skipping it, but the failure is not fatal, so
      // the 3MF checks still run.
      ADD_FAILURE() << "admesh is not installed (bash scripts/install-deps.sh mesh)";
    }

    RunOk(folder, {"mesh", name + ".zms", "-o", name + ".3mf", "--voxel", "0.03"});
    const std::vector<ThreeMfMesh> meshOnly = ThreeMfFile::Read(folder.File(name + ".3mf"));
    ASSERT_EQ(meshOnly.size(), 1u);
    // The container must not change the mesh: the same lattice and voxel size give as many
    // triangles as in the STL.
    EXPECT_EQ(meshOnly[0].Triangles, static_cast<std::uint32_t>(triangles));
    EXPECT_TRUE(meshOnly[0].Beams.empty());

    RunOk(folder,
          {"mesh", name + ".zms", "-o", name + "-beams.3mf", "--voxel", "0.03", "--beam-lattice"});
    const std::vector<ThreeMfMesh> both = ThreeMfFile::Read(folder.File(name + "-beams.3mf"));
    // With --beam-lattice the file holds two meshes. The checks below add up both, so they do not
    // depend on which one carries the triangles and which the beams.
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].Triangles + both[1].Triangles, static_cast<std::uint32_t>(triangles));
    // The joined lattice has two cells of eight beams, 16 in all; 64 corresponds to 2 x 2 x 2
    // cells of eight.
    EXPECT_EQ(both[0].Beams.size() + both[1].Beams.size(), name == "stamped" ? 64u : 16u);
  }
}

TEST(MeshToolTest, InfoVolumeReportsTheMeshedSolid) {
  ScratchFolder folder;
  SaveJoinedCells(folder.File("joined.zms"));
  const ToolRun text = RunOk(folder, {"info", "joined.zms", "--volume", "--voxel", "0.03"});
  EXPECT_NE(text.Out.find("meshed: "), std::string::npos) << text.Out;
  // Parsing throws if anything but JSON reaches standard output, which also fails the test.
  const nlohmann::json json = nlohmann::json::parse(
      RunOk(folder, {"info", "joined.zms", "--volume", "--voxel", "0.03", "--json"}).Out);
  EXPECT_EQ(json["beams"], 16);
  EXPECT_TRUE(json["mesh"]["closed_manifold"].get<bool>());
  EXPECT_EQ(json["mesh"]["shells"], 1);
  const double volume = json["mesh"]["volume"].get<double>();
  // Ties three reported figures together: the density has to be the quotient of the volume and the
  // reference volume printed beside it.
  EXPECT_NEAR(json["mesh"]["meshed_density"].get<double>(),
              volume / json["mesh"]["reference_volume"].get<double>(), 1e-12);
  // The one relative density: the beams' union over the node box, as `info` gives it, and the
  // meshed solid close to that union (at 2 to 3 voxels per radius the level set loses about 5 %).
  const nlohmann::json plain =
      nlohmann::json::parse(RunOk(folder, {"info", "joined.zms", "--json"}).Out);
  EXPECT_DOUBLE_EQ(json["mesh"]["relative_density"].get<double>(),
                   plain["measures"]["relative_density"].get<double>());
  // The 6 % margin leaves little room above the expected loss: a solid volume of 0.3 allows a
  // difference of 0.018.
  EXPECT_NEAR(volume, json["mesh"]["solid_volume"].get<double>(),
              0.06 * json["mesh"]["solid_volume"].get<double>());
  // Sixteen beams of radius 0.1 to 0.06 and length sqrt(3)/2 hold about 0.32 with overlaps.
  EXPECT_GT(volume, 0.2);
  EXPECT_LT(volume, 0.35);
}

// The picture's caption names the input file: a name that is not UTF-8 or holds a control
// character still gives a well-formed SVG, each undecodable or refused byte shown as U+FFFD.
TEST(MeshToolTest, SvgCaptionStaysValidWhateverTheFileName) {
  ScratchFolder folder;
  // One name covers three cases: a lone Latin-1 byte, a control character, and an ampersand that
  // is valid text but must be escaped in XML.
  const std::string name = "caf\xE9\x01&.zms";
  SaveJoinedCells(folder.File(name));
  RunOk(folder, {"mesh", name, "-o", "picture.svg", "--voxel", "0.05"});
  const std::string picture = folder.Read("picture.svg");
  EXPECT_EQ(picture.find('\xE9'), std::string::npos);
  EXPECT_EQ(picture.find('\x01'), std::string::npos);
  // The first two odd bytes each become the three bytes EF BF BD, and the ampersand becomes an
  // entity. The leading > shows that the name opens the element's text.
  EXPECT_NE(picture.find(">caf\xEF\xBF\xBD\xEF\xBF\xBD&amp;.zms: "), std::string::npos) << picture;
}

TEST(MeshToolTest, BadValuesAreRefusedWithoutAFileLeft) {
  ScratchFolder folder;
  SaveJoinedCells(folder.File("joined.zms"));
  struct Case {
    std::vector<std::string> Arguments;
    int Status;
  };
  // Option values that are not finite or out of range end with status 2. Status 1 covers an
  // unsupported extension, beams asked of an STL, a missing input and a positive voxel size that
  // is far too fine.
  const Case cases[] = {
      {{"mesh", "joined.zms", "-o", "out.stl", "--voxel", "nan"}, 2},
      {{"mesh", "joined.zms", "-o", "out.stl", "--voxel", "inf"}, 2},
      {{"mesh", "joined.zms", "-o", "out.stl", "--voxel", "-0.1"}, 2},
      {{"mesh", "joined.zms", "-o", "out.stl", "--adaptivity", "nan"}, 2},
      {{"mesh", "joined.zms", "-o", "out.stl", "--adaptivity", "1.5"}, 2},
      {{"info", "joined.zms", "--volume", "--voxel", "nan"}, 2},
      {{"mesh", "joined.zms", "-o", "out.obj"}, 1},
      {{"mesh", "joined.zms", "-o", "out.stl", "--beam-lattice"}, 1},
      {{"mesh", "missing.zms", "-o", "out.stl"}, 1},
      {{"mesh", "joined.zms", "-o", "out.stl", "--voxel", "1e-6"}, 1},
  };
  for (const Case& c : cases) {
    const ToolRun run = ToolRun::Of(c.Arguments, folder.Path());
    // Rebuilds the command line so that a failure message tells which case it belongs to.
    std::string line;
    for (const std::string& a : c.Arguments) {
      line += a + " ";
    }
    EXPECT_EQ(run.Status, c.Status) << line << run.Err;
    EXPECT_EQ(run.ErrLines().size(), 1u) << line << run.Err;
    // Comparing the whole listing also catches leftovers under other names, such as a temporary
    // file.
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"joined.zms"}) << line;
  }
}

} // namespace

// Skinning a lattice closes off the space between its beams. The first run must report that void,
// the second must open it with drain holes, and the last cases must be refused.
TEST(MeshToolTest, SkinnedPartsReportTheirVoidsUntilDrainedAndCoarseVoxelsAreRefused) {
  ScratchFolder folder;
  folder.Write("cube.stl", CubeStl(2.0));
  RunOk(folder, {"generate", "--cells", "2", "--radius", "0.1", "-o", "block.zms"});
  // Both runs start from these arguments and append to their own copy, so they differ only in the
  // drain holes and the output name.
  const std::vector<std::string> skin = {"mesh",   "block.zms", "--voxel",          "0.04",
                                         "--skin", "cube.stl",  "--skin-thickness", "0.2"};
  std::vector<std::string> closed = skin;
  closed.insert(closed.end(), {"-o", "closed.stl"});
  const ToolRun enclosed = ToolRun::Of(closed, folder.Path());
  // An enclosed void is a warning and not an error: the run succeeds and reports the void on both
  // streams.
  EXPECT_EQ(enclosed.Status, 0) << enclosed.Err;
  EXPECT_NE(enclosed.Err.find("warning: the mesh has 2 shells: 1 piece and 1 enclosed void"),
            std::string::npos)
      << enclosed.Err;
  EXPECT_NE(enclosed.Out.find("enclosed void of volume "), std::string::npos) << enclosed.Out;
  // The part is a cube of side 2, hence the volume of 8.
  EXPECT_NE(enclosed.Out.find("of the part's 8"), std::string::npos) << enclosed.Out;

  std::vector<std::string> drained = skin;
  // Holes through the skin join the inner surface to the outer one, so two shells become one and
  // the void is no longer reported.
  drained.insert(drained.end(),
                 {"--drain-holes", "2", "--drain-diameter", "0.4", "-o", "drained.stl"});
  const ToolRun open = RunOk(folder, drained);
  EXPECT_NE(open.Out.find("closed and manifold, 1 shell"), std::string::npos) << open.Out;
  EXPECT_EQ(open.Out.find("enclosed void"), std::string::npos) << open.Out;

  struct Case {
    std::vector<std::string> Arguments;
    const char* Message;
  };
  // The first voxel size equals the block's beam radius of 0.1, which shows that equality is
  // already refused. The huge one must meet a different message.
  const Case cases[] = {
      {{"mesh", "block.zms", "--voxel", "0.1", "-o", "x.stl"}, "not below the smallest beam"},
      {{"mesh", "block.zms", "--voxel", "1e300", "-o", "x.stl"}, "would break apart"},
      {{"mesh", "block.zms", "--skin", "cube.stl", "-o", "x.stl"}, "--skin needs --skin-thickness"},
      {{"mesh", "block.zms", "--drain-holes", "1", "-o", "x.stl"}, "need --skin PART"},
  };
  for (const Case& c : cases) {
    const ToolRun run = ToolRun::Of(c.Arguments, folder.Path());
    EXPECT_EQ(run.Status, 1) << run.Err;
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    // Only x.stl is looked up, because the two meshes written earlier are still in the folder.
    EXPECT_EQ(folder.Entries().count("x.stl"), 0u);
  }
}
