// Lattices saved to files and buffers and read back: a generated lattice of thousands of beams
// comes back the same, and damaged files and buffers never reach UnStream.
#include "LatticeStreamServices.h"
#include "LatticeStreamTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace LatticeStreamTest;
using Bytes = std::vector<std::uint8_t>;

// A grid of side x side x side nodes under sparse ids, joined to their +x, +y and +z neighbours
// by beams of random radii, the beams added in a shuffled order.
void BuildGrid(LatticeNBModel& lattice, int side, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> radius(0.01, 0.5);
  // Ids follow the order in which the nodes are added, three apart and starting at 1: with side
  // 14, (0,0,1) gets 4 and (1,0,0) gets 196 * 3 + 1 = 589. The n-th node added, counting from 0,
  // has id 3n + 1, so a mix-up of ids and vertex numbers cannot pass unnoticed.
  auto id = [side](int x, int y, int z) {
    return static_cast<std::uint32_t>(((x * side + y) * side + z) * 3 + 1);
  };
  for (int x = 0; x < side; ++x) {
    for (int y = 0; y < side; ++y) {
      for (int z = 0; z < side; ++z) {
        // The tiny term in z needs nearly the full precision of a double, so a coordinate narrowed
        // to float on the way would fail the exact comparison.
        lattice.AddNode(x * 1.5, y * -0.25, z + 1e-9 * x, id(x, y, z));
      }
    }
  }
  struct Pair {
    std::uint32_t A;
    std::uint32_t B;
  };
  std::vector<Pair> pairs;
  for (int x = 0; x < side; ++x) {
    for (int y = 0; y < side; ++y) {
      for (int z = 0; z < side; ++z) {
        // Each node looks only towards its larger neighbours, so every pair is listed once: 3 *
        // side * side * (side - 1) beams, which is 7644 for side 14.
        if (x + 1 < side) {
          pairs.push_back({id(x, y, z), id(x + 1, y, z)});
        }
        if (y + 1 < side) {
          // Beams along y start at the larger y, so start and end ids are not always ascending and
          // a reader that sorted them would be caught.
          pairs.push_back({id(x, y + 1, z), id(x, y, z)});
        }
        if (z + 1 < side) {
          pairs.push_back({id(x, y, z), id(x, y, z + 1)});
        }
      }
    }
  }
  std::shuffle(pairs.begin(), pairs.end(), random);
  std::uint32_t beamId = 7;
  for (const Pair& pair : pairs) {
    // The shuffle and the radii draw from the same engine, and the language leaves open which of
    // the two radii is drawn first. The values may differ between toolchains, which is harmless
    // because a lattice is only compared with its own copy.
    lattice.AddBeam(pair.A, pair.B, beamId, radius(random), radius(random));
    beamId += 2;
  }
}

// Everything a host can see of a lattice, compared in vertex and edge-list order.
void ExpectSameLattice(const LatticeNBModel& expected, const LatticeNBModel& actual) {
  // The counts are fatal checks because the loops below run to the expected lattice's size and
  // index both lattices with it.
  ASSERT_EQ(actual.NumNodes(), expected.NumNodes());
  ASSERT_EQ(actual.NumBeams(), expected.NumBeams());
  EXPECT_EQ(actual.NodeSupId(), expected.NodeSupId());
  EXPECT_EQ(actual.BeamSupId(), expected.BeamSupId());
  // Doubles are compared exactly, without tolerance. A NaN would fail even against itself, and
  // -0.0 passes for +0.0.
  EXPECT_EQ(actual.GetMinRadius(), expected.GetMinRadius());
  EXPECT_EQ(actual.GetMaxRadius(), expected.GetMaxRadius());
  double expectedLo[3];
  double expectedHi[3];
  double actualLo[3];
  double actualHi[3];
  expected.GetBoundingBox(expectedLo, expectedHi);
  actual.GetBoundingBox(actualLo, actualHi);
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_EQ(actualLo[axis], expectedLo[axis]);
    EXPECT_EQ(actualHi[axis], expectedHi[axis]);
  }

  for (LatticeNBModel::vertex_descriptor v = 0; v < expected.NumNodes(); ++v) {
    const LatticeNBModel::Node<double>& e = expected[v];
    const LatticeNBModel::Node<double>& a = actual[v];
    ASSERT_EQ(a.Id, e.Id) << "vertex " << v;
    ASSERT_EQ(a.X, e.X) << "vertex " << v;
    ASSERT_EQ(a.Y, e.Y) << "vertex " << v;
    ASSERT_EQ(a.Z, e.Z) << "vertex " << v;
    ASSERT_EQ(a.Radius, e.Radius) << "vertex " << v;
    // The id must also lead back to the same vertex, which checks the lookup by id and not just
    // the stored field.
    ASSERT_EQ(actual.GetNodeFromId(e.Id), v);

    std::vector<std::size_t> expectedNeighbours(expected.GetAdjacentNodes(v).first,
                                                expected.GetAdjacentNodes(v).second);
    std::vector<std::size_t> actualNeighbours(actual.GetAdjacentNodes(v).first,
                                              actual.GetAdjacentNodes(v).second);
    // Neighbours are compared as sequences, so the same set in another order fails.
    ASSERT_EQ(actualNeighbours, expectedNeighbours) << "vertex " << v;
  }

  LatticeNBModel::edge_iterator e = expected.GetBeams().first;
  LatticeNBModel::edge_iterator a = actual.GetBeams().first;
  // Only the expected iterator is tested against an end; the other stays in range because the beam
  // counts were found equal above.
  for (std::size_t index = 0; e != expected.GetBeams().second; ++e, ++a, ++index) {
    const LatticeNBModel::Beam<double>& eb = expected[*e];
    const LatticeNBModel::Beam<double>& ab = actual[*a];
    ASSERT_EQ(ab.Id, eb.Id) << "beam " << index;
    ASSERT_EQ(ab.StartId, eb.StartId) << "beam " << index;
    ASSERT_EQ(ab.EndId, eb.EndId) << "beam " << index;
    ASSERT_EQ(ab.StartRadius, eb.StartRadius) << "beam " << index;
    ASSERT_EQ(ab.EndRadius, eb.EndRadius) << "beam " << index;
    ASSERT_EQ(actual.GetNodes(*a), expected.GetNodes(*e)) << "beam " << index;
  }
  EXPECT_EQ(actual.GetNbConnectedComponents(), expected.GetNbConnectedComponents());
}

// Gives each test a directory of its own, named after the test and a clock reading so that runs do
// not share files. It is removed in TearDown, which also runs after a fatal assertion in the test
// body.
class LatticeStreamFile : public testing::Test {
protected:
  void SetUp() override {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    Directory = fs::temp_directory_path() /
                (std::string("lattice-stream-") + info->name() + "-" +
                 std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(Directory);
  }
  void TearDown() override { fs::remove_all(Directory); }

  std::string PathOf(const std::string& name) const { return (Directory / name).string(); }

  static void WriteContent(const std::string& path, const Bytes& bytes) {
    // Binary mode keeps line-end bytes untranslated, and the stream closes on return, so the file
    // is complete before it is loaded.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }

  fs::path Directory;
};

TEST_F(LatticeStreamFile, GeneratedLatticeSurvivesAFile) {
  LatticeNBModel lattice;
  BuildGrid(lattice, 14, 42);
  ASSERT_GT(lattice.NumBeams(), 7000u);

  ZURMathStream stream;
  ASSERT_EQ(LatticeStreamServices::Stream(stream, lattice), S_OK);
  const std::string path = PathOf("grid.zms");
  stream.SaveToFile(path);

  ZURMathStream loaded = ZURMathStream::LoadFromFile(path);
  // Compared before UnStream, so a fault in saving or loading shows up apart from one in
  // rebuilding the lattice.
  EXPECT_TRUE(loaded == stream);
  // Must start as null, since UnStream refuses a pointer that already holds a lattice. On success
  // the caller owns the result, hence the unique_ptr.
  LatticeNBModel* read = nullptr;
  ASSERT_EQ(LatticeStreamServices::UnStream(loaded, read), S_OK);
  const std::unique_ptr<LatticeNBModel> owned(read);
  EXPECT_EQ(KindOf(*owned), LatticeNBModelTypeVisitor::BaseLattice);
  ExpectSameLattice(lattice, *owned);
}

TEST_F(LatticeStreamFile, GeneratedPatternLatticeSurvivesAFile) {
  LatticePatternNBModel lattice;
  // A side of 3 gives 3 * 9 * 2 = 54 beams; 60 placements of the whole pattern make 3240, above
  // the bound checked below.
  BuildGrid(lattice.GetPattern(), 3, 7);
  for (int i = 0; i < 60; ++i) {
    lattice.AddPattern(i * 3.0, 0, -i);
  }
  ASSERT_GT(lattice.NumBeams(), 3000u);

  ZURMathStream stream;
  ASSERT_EQ(LatticeStreamServices::Stream(stream, lattice), S_OK);
  const std::string path = PathOf("pattern.zms");
  stream.SaveToFile(path);

  ZURMathStream loaded = ZURMathStream::LoadFromFile(path);
  LatticeNBModel* read = nullptr;
  ASSERT_EQ(LatticeStreamServices::UnStream(loaded, read), S_OK);
  const std::unique_ptr<LatticeNBModel> owned(read);
  // Fatal, because the cast to a reference below would throw on any other kind.
  ASSERT_EQ(KindOf(*owned), LatticeNBModelTypeVisitor::PatternLattice);
  const auto& readPattern = dynamic_cast<const LatticePatternNBModel&>(*owned);
  ExpectSameLattice(lattice.GetPattern(), readPattern.GetPattern());
  ExpectSameLattice(lattice, readPattern);
}

TEST_F(LatticeStreamFile, DamagedLatticeFilesAndBuffersAreRefusedBeforeReading) {
  LatticeNBModel lattice;
  BuildGrid(lattice, 5, 1);
  ZURMathStream stream;
  ASSERT_EQ(LatticeStreamServices::Stream(stream, lattice), S_OK);
  const Bytes bytes = stream.ToBytes();

  // Nine bytes is one more than a double takes, so the cut does not remove a whole number of
  // eight-byte values.
  Bytes truncated(bytes.begin(), bytes.end() - 9);
  Bytes corrupt = bytes;
  // Flipping a single bit leaves the length unchanged, so the damage can only be noticed from the
  // content.
  corrupt[bytes.size() - 3] ^= 0x40; // inside the last radius
  Bytes newer = bytes;
  // Only this byte changes, and the expected reason is the version, not corruption.
  newer[8] = 2;
  const struct {
    const char* Name;
    Bytes Content;
    ZURMathStreamError::Reason Reason;
  } damaged[] = {{"truncated", truncated, ZURMathStreamError::Reason::Truncated},
                 {"corrupt", corrupt, ZURMathStreamError::Reason::Corrupt},
                 {"newer", newer, ZURMathStreamError::Reason::UnsupportedVersion}};

  for (const auto& c : damaged) {
    SCOPED_TRACE(c.Name);
    try {
      ZURMathStream::FromBytes(c.Content.data(), c.Content.size());
      // Reached only when nothing was thrown. The failure is not fatal, so the file variant and
      // the remaining cases still run.
      ADD_FAILURE() << "buffer accepted";
    } catch (const ZURMathStreamError& error) {
      EXPECT_EQ(error.GetReason(), c.Reason);
    }
    const std::string path = PathOf(std::string(c.Name) + ".zms");
    // The same bytes now go through a file, which must be refused for the same reason as the
    // buffer.
    WriteContent(path, c.Content);
    try {
      ZURMathStream::LoadFromFile(path);
      ADD_FAILURE() << "file accepted";
    } catch (const ZURMathStreamError& error) {
      EXPECT_EQ(error.GetReason(), c.Reason);
    }
  }
}

} // namespace
