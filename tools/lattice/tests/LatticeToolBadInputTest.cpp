// The lattice tool under damaged, hostile and unusual input: values a format cannot hold, file
// names that are not UTF-8, inputs far larger than they look, writes that fail part way and
// interrupts. Each fails with one line, exit status 1 or 2, and no file left behind; every file
// the tool does write is one its readers accept.
#include "ScratchFolder.h"
#include "ThreeMfFile.h"
#include "ThreeMfPackage.h"
#include "ToolRun.h"

#include "LatticeNBModel.h"
#include "LatticeStreamServices.h"
#include "ZURMathStream.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using nlohmann::json;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// A two-node lattice: node 1 at the origin, node 2 at (x, 0, 0), one beam with both radii given.
void SaveTwoNodes(const std::string& path, double x, double startRadius, double endRadius) {
  LatticeNBModel lattice;
  lattice.AddNode(0, 0, 0, 1);
  lattice.AddNode(x, 0, 0, 2);
  lattice.AddBeam(1, 2, 7, startRadius, endRadius);
  ZURMathStream stream;
  ASSERT_EQ(LatticeStreamServices::Stream(stream, lattice), S_OK);
  stream.SaveToFile(path);
}

// The one line a failed run prints, checked for its form; "" if there is not exactly one.
std::string OnlyLine(const ToolRun& run) {
  const std::vector<std::string> lines = run.ErrLines();
  if (lines.size() != 1 || lines[0].rfind("lattice: ", 0) != 0) {
    ADD_FAILURE() << "expected one line starting 'lattice: ', got:\n" << run.Err;
    return "";
  }
  return lines[0];
}

struct BadOutputCase {
  const char* Name;
  double X;
  double StartRadius;
  double EndRadius;
  const char* Output;
  // A piece of the one line on standard error.
  const char* Message;
};

std::ostream& operator<<(std::ostream& out, const BadOutputCase& c) {
  return out << c.Name;
}

class BadOutputTest : public ::testing::TestWithParam<BadOutputCase> {};

// A lattice that a format cannot hold is refused before any file exists, naming the node or the
// beam and the value.
TEST_P(BadOutputTest, IsRefusedNamingTheFirstOffender) {
  const BadOutputCase& c = GetParam();
  ScratchFolder folder;
  SaveTwoNodes(folder.File("in.zms"), c.X, c.StartRadius, c.EndRadius);
  const ToolRun run = ToolRun::Of({"export", "in.zms", "-o", c.Output}, folder.Path());
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(OnlyLine(run).find(c.Message), std::string::npos) << run.Err;
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"in.zms"});
}

INSTANTIATE_TEST_SUITE_P(
    Formats, BadOutputTest,
    ::testing::Values(
        BadOutputCase{"NaNCoordinateTo3mf", NaN, 0.1, 0.1, "x.3mf", "node 2 has x = nan"},
        BadOutputCase{"InfiniteCoordinateTo3mf", Inf, 0.1, 0.1, "x.3mf", "node 2 has x = inf"},
        BadOutputCase{"CoordinateBeyondABillionTo3mf", 2e9, 0.1, 0.1, "x.3mf",
                      "node 2 has x = 2e+09"},
        BadOutputCase{"NaNRadiusTo3mf", 1, NaN, 0.1, "x.3mf", "beam 7 has radius nan at its start"},
        BadOutputCase{"NegativeRadiusTo3mf", 1, 0.1, -0.1, "x.3mf",
                      "beam 7 has radius -0.1 at its end"},
        BadOutputCase{"ZeroRadiusTo3mf", 1, 0, 0.1, "x.3mf", "beam 7 has radius 0 at its start"},
        BadOutputCase{"InfiniteRadiusTo3mf", 1, Inf, 0.1, "x.3mf",
                      "beam 7 has radius inf at its start"},
        BadOutputCase{"RadiusBelowSixDecimalsTo3mf", 1, 1e-7, 1e-7, "x.3mf",
                      "would write as 0: scale the lattice up"},
        BadOutputCase{"NaNCoordinateToVtk", NaN, 0.1, 0.1, "x.vtk", "node 2 has x = nan"},
        BadOutputCase{"NaNRadiusToVtk", 1, 0.1, NaN, "x.vtk", "beam 7 has radius nan at its end"},
        BadOutputCase{"NaNCoordinateToSvg", NaN, 0.1, 0.1, "x.svg", "node 2 has x = nan"},
        BadOutputCase{"InfiniteCoordinateToSvg", Inf, 0.1, 0.1, "x.svg", "node 2 has x = inf"},
        BadOutputCase{"HugeCoordinateToSvg", 1e301, 0.1, 0.1, "x.svg", "node 2 has x = 1e+301"},
        BadOutputCase{"InfiniteRadiusToSvg", 1, 0.1, Inf, "x.svg",
                      "beam 7 has radius inf at its end"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Within the bounds, the extremes come out as numbers: a 3MF that import reads back, and an
// SVG without nan or inf in it (under UBSan, with no out-of-range conversion on the way).
TEST(BadOutputTest, ValuesAtTheBoundsAreWrittenAsNumbers) {
  ScratchFolder folder;
  SaveTwoNodes(folder.File("far.zms"), 1e300, 1e-300, 0.1);
  const ToolRun svg = ToolRun::Of({"export", "far.zms", "-o", "far.svg"}, folder.Path());
  ASSERT_EQ(svg.Status, 0) << svg.Err;
  const std::string picture = folder.Read("far.svg");
  EXPECT_EQ(picture.find("nan"), std::string::npos);
  EXPECT_EQ(picture.find("inf"), std::string::npos);

  SaveTwoNodes(folder.File("near.zms"), 1e9, 1e-6, 2.5);
  const ToolRun written = ToolRun::Of({"export", "near.zms", "-o", "near.3mf"}, folder.Path());
  ASSERT_EQ(written.Status, 0) << written.Err;
  const ToolRun back = ToolRun::Of({"import", "near.3mf", "-o", "back.zms"}, folder.Path());
  EXPECT_EQ(back.Status, 0) << back.Err;
  EXPECT_EQ(back.Err, "");
}

// Option values that must be finite numbers.
TEST(BadOptionTest, NonFiniteAnglesAreUsageErrors) {
  ScratchFolder folder;
  ASSERT_EQ(ToolRun::Of({"generate", "-n", "1", "-o", "in.zms"}, folder.Path()).Status, 0);
  for (const char* option : {"--azimuth", "--elevation"}) {
    for (const char* value : {"nan", "inf", "-inf"}) {
      const ToolRun run =
          ToolRun::Of({"export", "in.zms", "-o", "x.svg", option, value}, folder.Path());
      EXPECT_EQ(run.Status, 2) << option << ' ' << value;
      EXPECT_NE(OnlyLine(run).find("must be a finite number"), std::string::npos) << run.Err;
    }
  }
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"in.zms"});
}

// `info` on lattices whose extents are not all defined, and on files with refused beams.
class InfoTest : public ::testing::Test {
protected:
  json InfoOf(const std::string& name, std::string* text = nullptr, std::string* err = nullptr) {
    const ToolRun run = ToolRun::Of({"info", name, "--json"}, Folder.Path());
    EXPECT_EQ(run.Status, 0) << run.Err;
    if (err != nullptr) {
      *err = run.Err;
    }
    if (text != nullptr) {
      *text = ToolRun::Of({"info", name}, Folder.Path()).Out;
    }
    return json::parse(run.Out);
  }

  void Save(const LatticeNBModel& lattice, const std::string& name) {
    ZURMathStream stream;
    ASSERT_EQ(LatticeStreamServices::Stream(stream, lattice), S_OK);
    stream.SaveToFile(Folder.File(name));
  }

  ScratchFolder Folder;
};

TEST_F(InfoTest, NaNCoordinatesAreLeftOutOfTheBoxAndCounted) {
  LatticeNBModel lattice;
  lattice.AddNode(0, 0, 0, 1);
  lattice.AddNode(NaN, 0, 0, 2);
  lattice.AddNode(2, 0, 0, 3);
  lattice.AddBeam(1, 2, 1, 0.1, 0.1);
  lattice.AddBeam(2, 3, 2, 0.1, 0.1);
  Save(lattice, "nan.zms");
  std::string text;
  const json info = InfoOf("nan.zms", &text);
  EXPECT_EQ(info["bounding_box"]["min"][0], -0.1);
  EXPECT_EQ(info["bounding_box"]["max"][0], 2.1);
  EXPECT_EQ(info["nodes_with_non_finite_coordinates"], 1);
  EXPECT_NE(text.find("leaves out 1 node with non-finite coordinates"), std::string::npos) << text;
}

TEST_F(InfoTest, RadiiThatAreAllNaNLeaveRadiusAndBoxUndefined) {
  LatticeNBModel lattice;
  lattice.AddNode(0, 0, 0, 1);
  lattice.AddNode(1, 0, 0, 2);
  lattice.AddBeam(1, 2, 1, NaN, NaN);
  Save(lattice, "nan-radii.zms");
  std::string text;
  const json info = InfoOf("nan-radii.zms", &text);
  EXPECT_TRUE(info["min_radius"].is_null());
  EXPECT_TRUE(info["max_radius"].is_null());
  EXPECT_TRUE(info["bounding_box"].is_null());
  EXPECT_EQ(text.find("e+308"), std::string::npos) << text;
  EXPECT_NE(text.find("undefined (no beam radius is a number)"), std::string::npos) << text;
}

TEST_F(InfoTest, BeamsRefusedWhileReadingAreReportedByReason) {
  // A stream written value by value: nodes 1 and 2; beams 1-2, 2-1 (the same two nodes again)
  // and 1-9 (no node 9).
  ZURMathStream stream;
  stream.WriteUShort(4202, "");
  stream.WriteUShort(0, "");
  stream.WriteULong(2, "");
  stream.WriteULong(3, "");
  for (std::uint32_t id : {1u, 2u}) {
    stream.WriteULong(id, "");
    for (double coordinate : {static_cast<double>(id), 0.0, 0.0}) {
      stream.WriteDouble(coordinate, "");
    }
  }
  const std::uint32_t beams[3][3] = {{1, 1, 2}, {2, 2, 1}, {3, 1, 9}};
  for (const auto& beam : beams) {
    for (std::uint32_t value : beam) {
      stream.WriteULong(value, "");
    }
    stream.WriteDouble(0.1, "");
    stream.WriteDouble(0.1, "");
  }
  stream.SaveToFile(Folder.File("refused.zms"));
  std::string text;
  std::string err;
  const json info = InfoOf("refused.zms", &text, &err);
  EXPECT_EQ(info["beams"], 1);
  EXPECT_EQ(info["refused_beams"]["unknown_node"], 1);
  EXPECT_EQ(info["refused_beams"]["repeated_pair"], 1);
  EXPECT_NE(text.find("1 naming unknown nodes, 1 joining nodes already joined"), std::string::npos)
      << text;
  EXPECT_NE(err.find("1 beam entries join two nodes already joined"), std::string::npos) << err;
}

// File names that are not UTF-8 or hold control characters come out valid: JSON with U+FFFD
// for each undecodable byte, SVG text without the bytes XML refuses.
TEST(FileNameTest, JsonAndSvgStayValidWhateverTheName) {
  ScratchFolder folder;
  const std::string name = "caf\xE9\x01.zms";
  ASSERT_EQ(ToolRun::Of({"generate", "-n", "1", "-o", name}, folder.Path()).Status, 0);
  const ToolRun info = ToolRun::Of({"info", name, "--json"}, folder.Path());
  ASSERT_EQ(info.Status, 0) << info.Err;
  EXPECT_EQ(json::parse(info.Out)["file"], "caf\xEF\xBF\xBD\x01.zms");

  ASSERT_EQ(ToolRun::Of({"export", name, "-o", "x.svg"}, folder.Path()).Status, 0);
  const std::string picture = folder.Read("x.svg");
  EXPECT_EQ(picture.find('\xE9'), std::string::npos);
  EXPECT_EQ(picture.find('\x01'), std::string::npos);
  EXPECT_NE(picture.find("<title>caf\xEF\xBF\xBD\xEF\xBF\xBD.zms"), std::string::npos);
}

// A header with the stream's magic number and a value count, for reads from a pipe.
std::string StreamHeader(std::uint64_t count) {
  std::string header("\x89ZMS\r\n\x1A\n", 8);
  header += std::string("\x01\0\0\0", 4);
  header += std::string(4, '\0');
  for (int i = 0; i < 8; ++i) {
    header += static_cast<char>((count >> (8 * i)) & 0xffu);
  }
  return header;
}

// Reads from a pipe (a FIFO fed by a child that writes head, then zeros until the reader goes).
ToolRun InfoOfPipe(const ScratchFolder& folder, const std::string& head) {
  const std::string fifo = folder.File("pipe.zms");
  EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const pid_t writer = ::fork();
  if (writer == 0) {
    std::FILE* out = std::fopen(fifo.c_str(), "wb");
    if (out != nullptr) {
      std::fwrite(head.data(), 1, head.size(), out);
      static const char zeros[65536] = {};
      for (int i = 0; i < 1 << 16 && std::fwrite(zeros, 1, sizeof(zeros), out) == sizeof(zeros);
           ++i) {
      }
    }
    ::_exit(0);
  }
  const ToolRun run = ToolRun::Of({"info", "pipe.zms"}, folder.Path());
  ::kill(writer, SIGKILL);
  ::waitpid(writer, nullptr, 0);
  ::unlink(fifo.c_str());
  return run;
}

// Reading is bounded by what the input announces, whatever it holds.
TEST(MemoryBoundTest, DevicesAndPipesAreReadNoFurtherThanTheirHeader) {
  ScratchFolder folder;
  const auto start = std::chrono::steady_clock::now();
  const ToolRun zero = ToolRun::Of({"info", "/dev/zero"}, folder.Path());
  EXPECT_EQ(zero.Status, 1);
  EXPECT_NE(OnlyLine(zero).find("/dev/zero: not a lattice file"), std::string::npos);

  const ToolRun huge = InfoOfPipe(folder, StreamHeader(std::uint64_t{1} << 50));
  EXPECT_EQ(huge.Status, 1);
  EXPECT_NE(OnlyLine(huge).find("the header announces 1125899906842624 values"), std::string::npos);

  // Ten values announced, then endless zeros: damage after at most ten values' worth.
  const ToolRun endless = InfoOfPipe(folder, StreamHeader(10));
  EXPECT_EQ(endless.Status, 1);
  EXPECT_NE(OnlyLine(endless).find("damaged lattice file"), std::string::npos);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_TRUE(folder.Entries().empty());
}

// A small package of ten million repeated beams is sized from its parts and refused before lib3mf
// expands it.
TEST(MemoryBoundTest, RepeatedElementsInASmallPackageAreRefusedEarly) {
  ScratchFolder folder;
  // The model cut where its beams go.
  const std::string model = ThreeMfPackage::BeamModel(
      "<vertex x=\"0\" y=\"0\" z=\"0\"/><vertex x=\"1\" y=\"0\" z=\"0\"/>", "|",
      "<item objectid=\"1\"/>");
  const std::size_t cut = model.find('|');
  const std::string package = ThreeMfPackage::OfRepeated(
      model.substr(0, cut), "<b:beam v1=\"0\" v2=\"1\"/>", 10000000, model.substr(cut + 1));
  EXPECT_LT(package.size(), std::size_t{2} << 20);
  folder.Write("bomb.3mf", package);
  ToolRun::Conditions limited;
  limited.Environment = {"LATTICE_MEMORY_LIMIT=1G"};
  const auto start = std::chrono::steady_clock::now();
  const ToolRun run = ToolRun::Of({"import", "bomb.3mf", "-o", "x.zms"}, folder.Path(), limited);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(OnlyLine(run).find("needs more than the 1.1 GB of memory available"),
            std::string::npos);
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"bomb.3mf"});
}

// What import reads from a 3MF package: build-item transforms applied, replaced radii reported.
TEST(ImportTest, BuildItemTransformsPlaceEachCopy) {
  ScratchFolder folder;
  // A quarter turn about z (x to y), then a scale of 2 with a shift of (10, 20, 30).
  folder.Write("placed.3mf",
               ThreeMfPackage::Of(ThreeMfPackage::BeamModel(
                   "<vertex x=\"1\" y=\"0\" z=\"0\"/><vertex x=\"0\" y=\"1\" z=\"0\"/>",
                   "<b:beam v1=\"0\" v2=\"1\"/>",
                   "<item objectid=\"1\" transform=\"0 1 0 -1 0 0 0 0 1 0 0 0\"/>"
                   "<item objectid=\"1\" transform=\"2 0 0 0 2 0 0 0 2 10 20 30\"/>")));
  const ToolRun run = ToolRun::Of({"import", "placed.3mf", "-o", "placed.zms"}, folder.Path());
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Out.find("from 2 mesh objects"), std::string::npos) << run.Out;

  ZURMathStream stream = ZURMathStream::LoadFromFile(folder.File("placed.zms"));
  LatticeNBModel* loaded = nullptr;
  ASSERT_EQ(LatticeStreamServices::UnStream(stream, loaded), S_OK);
  const std::unique_ptr<LatticeNBModel> lattice(loaded);
  ASSERT_EQ(lattice->NumNodes(), 4u);
  ASSERT_EQ(lattice->NumBeams(), 2u);
  const double expected[4][3] = {{0, 1, 0}, {-1, 0, 0}, {12, 20, 30}, {10, 22, 30}};
  for (std::uint32_t id = 0; id < 4; ++id) {
    const LatticeNBModel::Node<double>& node = (*lattice)[lattice->GetNodeFromId(id)];
    EXPECT_NEAR(node.X, expected[id][0], 1e-6) << "node " << id;
    EXPECT_NEAR(node.Y, expected[id][1], 1e-6) << "node " << id;
    EXPECT_NEAR(node.Z, expected[id][2], 1e-6) << "node " << id;
  }
  EXPECT_NEAR(lattice->GetMinRadius(), 0.1, 1e-7);
  EXPECT_NEAR(lattice->GetMaxRadius(), 0.2, 1e-7);
}

// A components object places its mesh under the component's transform, then the item's.
TEST(ImportTest, ComponentTransformsComposeWithTheBuildItems) {
  ScratchFolder folder;
  std::string model = ThreeMfPackage::BeamModel(
      "<vertex x=\"1\" y=\"0\" z=\"0\"/><vertex x=\"0\" y=\"0\" z=\"0\"/>",
      "<b:beam v1=\"0\" v2=\"1\"/>",
      "<item objectid=\"2\" transform=\"1 0 0 0 1 0 0 0 1 0 7 0\"/>");
  const std::string resourcesEnd = "</resources>";
  model.insert(model.find(resourcesEnd),
               "<object id=\"2\" type=\"model\"><components><component objectid=\"1\" "
               "transform=\"0 1 0 -1 0 0 0 0 1 5 0 0\"/></components></object>");
  folder.Write("nested.3mf", ThreeMfPackage::Of(model));
  const ToolRun run = ToolRun::Of({"import", "nested.3mf", "-o", "nested.zms"}, folder.Path());
  ASSERT_EQ(run.Status, 0) << run.Err;
  const json info = json::parse(ToolRun::Of({"info", "nested.zms", "--json"}, folder.Path()).Out);
  // (1, 0, 0) turns to (0, 1, 0), moves to (5, 1, 0) and then to (5, 8, 0); (0, 0, 0) to
  // (5, 7, 0). The box is theirs grown by the radius, 0.1.
  EXPECT_EQ(info["nodes"], 2);
  EXPECT_NEAR(info["bounding_box"]["min"][0].get<double>(), 4.9, 1e-6);
  EXPECT_NEAR(info["bounding_box"]["max"][0].get<double>(), 5.1, 1e-6);
  EXPECT_NEAR(info["bounding_box"]["min"][1].get<double>(), 6.9, 1e-6);
  EXPECT_NEAR(info["bounding_box"]["max"][1].get<double>(), 8.1, 1e-6);
}

TEST(ImportTest, RadiiThatAreNotPositiveNumbersAreCountedInWarnings) {
  ScratchFolder folder;
  folder.Write("radii.3mf",
               ThreeMfPackage::Of(ThreeMfPackage::BeamModel(
                   "<vertex x=\"0\" y=\"0\" z=\"0\"/><vertex x=\"1\" y=\"0\" z=\"0\"/>"
                   "<vertex x=\"0\" y=\"1\" z=\"0\"/><vertex x=\"0\" y=\"0\" z=\"1\"/>",
                   "<b:beam v1=\"0\" v2=\"1\" r1=\"-1\"/><b:beam v1=\"0\" v2=\"2\" r1=\"nan\"/>"
                   "<b:beam v1=\"0\" v2=\"3\" r1=\"0.3\" r2=\"2e9\"/>"
                   "<b:beam v1=\"1\" v2=\"2\" r1=\"0\" r2=\"0.3\"/>",
                   "<item objectid=\"1\"/>")));
  const ToolRun run = ToolRun::Of({"import", "radii.3mf", "-o", "radii.zms"}, folder.Path());
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Err.find("3 beam radii are NaN, negative or at least a billion and were read as "
                         "the lattice's radius"),
            std::string::npos)
      << run.Err;
  EXPECT_NE(run.Err.find("1 beam radii are zero"), std::string::npos) << run.Err;
  // What lib3mf read them as: the lattice's radius, 0.1, and the zero as it is.
  const json info = json::parse(ToolRun::Of({"info", "radii.zms", "--json"}, folder.Path()).Out);
  EXPECT_EQ(info["min_radius"], 0.0);
  EXPECT_EQ(info["max_radius"], 0.3);
}

// Whatever stops a write, no temporary file stays and an older file is kept as it was.
struct FailedWriteCase {
  const char* Name;
  std::vector<std::string> Arguments;
  bool IgnoreFileSizeSignal;
};

std::ostream& operator<<(std::ostream& out, const FailedWriteCase& c) {
  return out << c.Name;
}

class FailedWriteTest : public ::testing::TestWithParam<FailedWriteCase> {};

TEST_P(FailedWriteTest, PastTheFileSizeLimitFailsWithOneLineAndLeavesNothing) {
  const FailedWriteCase& c = GetParam();
  ScratchFolder folder;
  ASSERT_EQ(ToolRun::Of({"generate", "-n", "16", "-o", "in.zms"}, folder.Path()).Status, 0);
  ASSERT_EQ(ToolRun::Of({"export", "in.zms", "-o", "in.3mf"}, folder.Path()).Status, 0);
  ToolRun::Conditions limited;
  limited.FileSizeLimit = 64 * 1024;
  limited.IgnoreFileSizeSignal = c.IgnoreFileSizeSignal;
  const std::set<std::string> before = folder.Entries();
  const ToolRun run = ToolRun::Of(c.Arguments, folder.Path(), limited);
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(OnlyLine(run).find("File too large"), std::string::npos) << run.Err;
  EXPECT_EQ(folder.Entries(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, FailedWriteTest,
    ::testing::Values(
        FailedWriteCase{"Lattice", {"generate", "-n", "16", "-o", "out.zms"}, false},
        FailedWriteCase{"ThreeMf", {"export", "in.zms", "-o", "out.3mf"}, false},
        FailedWriteCase{"ThreeMfWithTheSignalIgnored", {"export", "in.zms", "-o", "out.3mf"}, true},
        FailedWriteCase{"Vtk", {"export", "in.zms", "-o", "out.vtk"}, false},
        FailedWriteCase{"Svg", {"export", "in.zms", "-o", "out.svg"}, false},
        FailedWriteCase{"Import", {"import", "in.3mf", "-o", "out.zms"}, false}),
    [](const auto& info) { return std::string(info.param.Name); });

class InterruptTest : public ::testing::TestWithParam<int> {};

// An interrupt while a large lattice file is being written leaves no temporary file.
TEST_P(InterruptTest, DuringALongWriteLeavesNothing) {
  const int signalNumber = GetParam();
  ScratchFolder folder;
  ToolRun::Conditions interrupted;
  interrupted.Signal = signalNumber;
  // Sent once the tool (the process working in the folder) holds open a temporary file there,
  // unnamed or hidden, with data in it: the write is under way.
  const std::string where = std::filesystem::canonical(folder.Path()).string();
  interrupted.SendWhen = [where] {
    std::error_code error;
    for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
      std::error_code missing;
      if (std::filesystem::read_symlink(process.path() / "cwd", missing).string() != where) {
        continue;
      }
      for (const auto& open : std::filesystem::directory_iterator(process.path() / "fd", missing)) {
        std::error_code gone;
        const std::string target = std::filesystem::read_symlink(open.path(), gone).string();
        const bool temporary =
            target.rfind(where + "/", 0) == 0 &&
            (target.find(" (deleted)") != std::string::npos || target[where.size() + 1] == '.');
        struct stat status {};
        if (temporary && ::stat(open.path().c_str(), &status) == 0 && status.st_size > 0) {
          return true;
        }
      }
    }
    return false;
  };
  const ToolRun run =
      ToolRun::Of({"generate", "--cells", "60", "-o", "big.zms"}, folder.Path(), interrupted);
  ASSERT_TRUE(run.Signalled) << "the write ended before it could be interrupted";
  EXPECT_EQ(run.Status, 128 + signalNumber);
  EXPECT_TRUE(folder.Entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptTest,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT),
                         [](const auto& info) { return std::string(strsignal(info.param)); });

// A replaced file keeps its mode, whichever writer replaces it.
TEST(ReplacedFileTest, KeepsItsMode) {
  ScratchFolder folder;
  ASSERT_EQ(ToolRun::Of({"generate", "-n", "1", "-o", "in.zms"}, folder.Path()).Status, 0);
  const std::vector<std::vector<std::string>> commands = {{"generate", "-n", "1", "-o", "out.zms"},
                                                          {"export", "in.zms", "-o", "out.3mf"},
                                                          {"export", "in.zms", "-o", "out.vtk"},
                                                          {"export", "in.zms", "-o", "out.svg"},
                                                          {"import", "out.3mf", "-o", "back.zms"}};
  for (const mode_t mode : {0600, 0640}) {
    for (const auto& command : commands) {
      const std::string output = folder.File(command.back());
      folder.Write(command.back(), "older");
      ASSERT_EQ(::chmod(output.c_str(), mode), 0);
      const ToolRun run = ToolRun::Of(command, folder.Path());
      ASSERT_EQ(run.Status, 0) << run.Err;
      struct stat status {};
      ASSERT_EQ(::stat(output.c_str(), &status), 0);
      EXPECT_EQ(status.st_mode & 0777, mode) << command.back();
      EXPECT_NE(folder.Read(command.back()), "older");
    }
  }
}

} // namespace
