// Packages this library writes, read back by lib3mf (which shares no code with the writer) and
// by the slicer: the same floats, the same triangles and beams, stored or deflated, on one
// thread or several; bad arrays refused before anything is written; a stop request honoured.
#include "ThreeMfWriter.h"
#include "Interrupted.h"
#include "Interrupter.h"
#include "LatticeNBModel.h"
#include "Lib3mfReadBack.h"
#include "PackageParts.h"
#include "SphereMesh.h"
#include "ThreeMfError.h"
#include "ZipWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using LatticeThreeMf::ModelCompression;
using LatticeThreeMf::WriteSettings;

// The process id keeps test processes that run at the same time apart; within one process a name
// used twice gives the same path, so the later file replaces the earlier.
std::string ScratchPath(const std::string& name) {
  return testing::TempDir() + "threemf_writer_" + std::to_string(::getpid()) + "_" + name;
}

// The stream is a temporary, so the file is flushed and closed at the end of its statement, before
// the path is handed to another program. Binary mode keeps the bytes as they are on every
// platform. Removing the file is left to the caller.
std::string Saved(const std::string& name, const std::string& bytes) {
  std::string path = ScratchPath(name);
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// Closed meshes of many triangles (spheres of bands), their positions including values whose
// shortest decimals are long or in exponent form.
using ThreeMfFixtures::Mesh;

// Turn 0 leaves the rings of all bands aligned.
Mesh Sphere(int bands, int segments, float radius, float offset) {
  return ThreeMfFixtures::Sphere(bands, segments, radius, offset, 0.0);
}

// Writes to memory and checks the reported byte count against what the stream received. A mismatch
// marks the test failed but still returns the bytes, so the caller's own checks run too.
std::string MeshPackage(const Mesh& mesh, const WriteSettings& settings) {
  std::ostringstream out;
  LatticeProgress::Interrupter none;
  const LatticeThreeMf::WriteReport report =
      LatticeThreeMf::WriteMesh(mesh.Points, mesh.Triangles, out, none, settings);
  EXPECT_EQ(report.Bytes, out.str().size());
  return out.str();
}

// Several chunks of vertices and of triangles (the writer cuts them every 32768 elements), with
// extreme and awkward values among the points.
Mesh LargeMesh() {
  // 256 * 299 ring vertices and the two poles make 76546 points, which is three chunks; 2 * 256 *
  // 299 = 153088 triangles make five.
  Mesh mesh = Sphere(300, 256, 12.5f, 0.1f);
  // These six floats are the coordinates of points 1 and 2. 1e9 and -1e9 sit exactly on the limit
  // that the writer accepts, and 1.17549435e-38 is the smallest normal float. Only positions
  // change, not indices, so every edge still has its two triangles, though the shape is no longer
  // a sphere.
  mesh.Points[3] = 1e-7f;
  mesh.Points[4] = -123456.789f;
  mesh.Points[5] = 1e9f;
  mesh.Points[6] = -0.0f;
  mesh.Points[7] = -1e9f;
  mesh.Points[8] = 1.17549435e-38f;
  return mesh;
}

TEST(ThreeMfWriter, MeshesReadBackAsTheSameFloatsAndTriangles) {
  const Mesh mesh = LargeMesh();
  // Guards the purpose of the test: with a smaller mesh the chunks would no longer be joined in
  // the middle of the arrays, and the checks below would pass without covering that.
  ASSERT_GT(mesh.Points.size() / 3, 2u * 32768);
  ASSERT_GT(mesh.Triangles.size() / 3, 2u * 32768);
  struct Case {
    ModelCompression Compression;
    unsigned Threads;
  };
  // The one-thread stored case comes first, so its bytes are the reference for the four-thread
  // one. The deflated cases are compared only through what lib3mf reads back.
  const Case cases[] = {{ModelCompression::Stored, 1},
                        {ModelCompression::Stored, 4},
                        {ModelCompression::Deflated, 1},
                        {ModelCompression::Deflated, 3}};
  std::string firstStored;
  for (const Case& test : cases) {
    WriteSettings settings;
    settings.Compression = test.Compression;
    settings.Threads = test.Threads;
    const std::string bytes = MeshPackage(mesh, settings);
    const Lib3mfReadBack back = Lib3mfReadBack::Of(bytes);
    ASSERT_EQ(back.Objects.size(), 1u);
    EXPECT_EQ(back.Built, std::vector<std::uint32_t>{back.Objects[0].Id});
    EXPECT_EQ(back.Objects[0].Triangles, mesh.Triangles) << test.Threads;
    ASSERT_EQ(back.Objects[0].Points.size(), mesh.Points.size());
    // Differences are counted, so a fault gives one failure and not one for each of some 230000
    // floats. The comparison is by value, under which -0.0 and 0.0 are equal.
    std::size_t differing = 0;
    for (std::size_t i = 0; i < mesh.Points.size(); ++i) {
      differing += back.Objects[0].Points[i] != mesh.Points[i] ? 1 : 0;
    }
    EXPECT_EQ(differing, 0u) << test.Threads;
    // The threads change how the work is shared, not the bytes.
    if (test.Compression == ModelCompression::Stored) {
      if (firstStored.empty()) {
        firstStored = bytes;
      } else {
        EXPECT_EQ(bytes, firstStored);
      }
    }
  }
}

void TaperedBlock(LatticeNBModel& lattice) {
  std::uint32_t id = 10;
  for (int z = 0; z < 2; ++z) {
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 2; ++x) {
        lattice.AddNode(x * 2.5, y * 0.1, z * 1e-3, id++);
      }
    }
  }
  lattice.AddNode(1.25, 0.05, 5e-4, 100);
  for (std::uint32_t corner = 10; corner < 18; ++corner) {
    lattice.AddBeam(corner, 100, corner + 1000, 0.08 + 0.001 * corner, 0.04);
  }
  // Both ends at one node: 3MF cannot hold it.
  lattice.AddBeam(100, 100, 2000, 0.3, 0.3);
}

// Expects the nodes and beams in the lattice's own order, and exactly one beam in the lattice with
// both ends at one node, as TaperedBlock makes it. A failed ASSERT leaves only this function; the
// calling test goes on.
void ExpectSameBeams(const Lib3mfReadBack::Object& object, const LatticeNBModel& lattice) {
  ASSERT_EQ(object.Points.size(), 3 * std::size_t{lattice.NumNodes()});
  for (std::size_t v = 0; v < lattice.NumNodes(); ++v) {
    // The lattice holds doubles such as 0.1 that no float equals, so the expected value is
    // narrowed first and then compared exactly.
    EXPECT_EQ(object.Points[3 * v], static_cast<float>(lattice[v].X));
    EXPECT_EQ(object.Points[3 * v + 1], static_cast<float>(lattice[v].Y));
    EXPECT_EQ(object.Points[3 * v + 2], static_cast<float>(lattice[v].Z));
  }
  ASSERT_EQ(object.Beams.size(), lattice.NumBeams() - 1);
  // Counts written beams only. It stays put when the loop skips a beam, which keeps it in step
  // with the object's list.
  std::size_t index = 0;
  LatticeNBModel::edge_iterator beam, beamsEnd;
  for (boost::tie(beam, beamsEnd) = lattice.GetBeams(); beam != beamsEnd; ++beam) {
    const std::pair<std::size_t, std::size_t> ends = lattice.GetNodes(*beam);
    if (ends.first == ends.second) {
      continue;
    }
    const Lib3mfReadBack::Beam& written = object.Beams[index++];
    EXPECT_EQ(written.A, ends.first);
    EXPECT_EQ(written.B, ends.second);
    // lib3mf keeps radii as floats.
    EXPECT_EQ(static_cast<float>(written.RadiusA), static_cast<float>(lattice[*beam].StartRadius));
    EXPECT_EQ(static_cast<float>(written.RadiusB), static_cast<float>(lattice[*beam].EndRadius));
  }
  // Allows a few units in the last place, where the beam radii above must match exactly.
  EXPECT_FLOAT_EQ(static_cast<float>(object.Radius), static_cast<float>(lattice.GetMaxRadius()));
}

TEST(ThreeMfWriter, LatticesReadBackWithTheirBeamsAndRepresentation) {
  LatticeNBModel lattice;
  TaperedBlock(lattice);
  LatticeProgress::Interrupter none;
  std::ostringstream alone;
  const LatticeThreeMf::WriteReport report = LatticeThreeMf::WriteLattice(lattice, alone, none);
  EXPECT_EQ(report.LeftOutBeams, 1u);
  const Lib3mfReadBack back = Lib3mfReadBack::Of(alone.str());
  ASSERT_EQ(back.Objects.size(), 1u);
  EXPECT_TRUE(back.Objects[0].Triangles.empty());
  ExpectSameBeams(back.Objects[0], lattice);
  EXPECT_EQ(back.Built, std::vector<std::uint32_t>{back.Objects[0].Id});

  const Mesh mesh = Sphere(4, 6, 1.0f, 0.5f);
  std::ostringstream both;
  EXPECT_EQ(LatticeThreeMf::WriteLatticeWithMesh(lattice, mesh.Points, mesh.Triangles, both, none)
                .LeftOutBeams,
            1u);
  const Lib3mfReadBack withMesh = Lib3mfReadBack::Of(both.str());
  // The mesh object comes first and the lattice object second, naming the mesh as its
  // representation. Only the lattice is in the build, so the mesh is not placed as a part of its
  // own.
  ASSERT_EQ(withMesh.Objects.size(), 2u);
  const Lib3mfReadBack::Object& shape = withMesh.Objects[0];
  const Lib3mfReadBack::Object& beams = withMesh.Objects[1];
  EXPECT_EQ(shape.Points, mesh.Points);
  EXPECT_EQ(shape.Triangles, mesh.Triangles);
  ExpectSameBeams(beams, lattice);
  EXPECT_EQ(beams.Representation, shape.Id);
  EXPECT_EQ(withMesh.Built, std::vector<std::uint32_t>{beams.Id});
}

TEST(ThreeMfWriter, BadArraysAreRefusedBeforeAnythingIsWritten) {
  // Ten points and sixteen triangles, valid as they stand, so each copy below is refused for the
  // single change made to it.
  const Mesh good = Sphere(3, 4, 1.0f, 0.0f);
  struct Case {
    const char* Name;
    Mesh Arrays;
    const char* Says;
  };
  Mesh pastTheEnd = good;
  // Index 7 is the second corner of triangle 2 (7 / 3 = 2), and 10 is the first index past points
  // 0 to 9.
  pastTheEnd.Triangles[7] = static_cast<std::uint32_t>(good.Points.size() / 3);
  Mesh notFinite = good;
  notFinite.Points[4] = std::nanf("");
  Mesh far = good;
  // The x of point 3. It is still a finite float, so it gets past a check for NaN and infinity and
  // has to be caught by the range limit.
  far.Points[9] = 3.4e38f;
  Mesh ragged = good;
  // Leaves 29 floats, one short of ten whole points.
  ragged.Points.pop_back();
  const Case cases[] = {{"corner past the points", pastTheEnd, "triangle 2 names point 10 of 10"},
                        {"NaN position", notFinite, "point 1 is not finite"},
                        {"beyond what readers take", far, "point 3 lies beyond 1e9"},
                        {"ragged points", ragged, "do not come in threes"}};
  for (const Case& test : cases) {
    std::ostringstream out;
    LatticeProgress::Interrupter none;
    try {
      LatticeThreeMf::WriteMesh(test.Arrays.Points, test.Arrays.Triangles, out, none);
      ADD_FAILURE() << test.Name << ": written";
    } catch (const LatticeThreeMf::ThreeMfError& error) {
      EXPECT_NE(std::string(error.what()).find(test.Says), std::string::npos)
          << test.Name << ": " << error.what();
    }
    EXPECT_TRUE(out.str().empty()) << test.Name;
  }
  LatticeNBModel lattice;
  lattice.AddNode(0, 0, 0, 1);
  // Finite as a double but far beyond the largest float, so it must be refused before it is
  // narrowed.
  lattice.AddNode(1e300, 0, 0, 2);
  lattice.AddBeam(1, 2, 1, 0.1, 0.1);
  std::ostringstream out;
  LatticeProgress::Interrupter none;
  EXPECT_THROW(LatticeThreeMf::WriteLattice(lattice, out, none), LatticeThreeMf::ThreeMfError);
  EXPECT_TRUE(out.str().empty());
}

// Asks to stop once the work is past a share of it.
class StopAt : public LatticeProgress::Interrupter {
public:
  explicit StopAt(int percent) : Percent(percent) {}
  // Goes on answering true for every later percentage, and depends only on a value fixed at
  // construction, so it does not matter how often or in what order it is asked.
  bool wasInterrupted(int percent) override { return percent >= Percent; }

private:
  int Percent;
};

TEST(ThreeMfWriter, AStopRequestEndsTheWriteOnEveryThreadCount) {
  const Mesh mesh = LargeMesh();
  for (const unsigned threads : {1u, 4u}) {
    WriteSettings settings;
    settings.Threads = threads;
    std::ostringstream out;
    // The request is made only once the writer reports 40 percent or more, so the test also fails
    // if progress never gets that far.
    StopAt stop(40);
    EXPECT_THROW(LatticeThreeMf::WriteMesh(mesh.Points, mesh.Triangles, out, stop, settings),
                 LatticeProgress::Interrupted)
        << threads;
  }
}

// Whether Python's zipfile module, which shares no code with this library, finds every entry
// of the package whole: its directory, its data descriptors and its CRC-32s.
bool ZipfileFindsItWhole(const std::string& bytes) {
  const std::string path = Saved("checked.3mf", bytes);
  const std::string command =
      "/usr/bin/python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
      "sys.exit(1 if z.testzip() is not None or len(z.namelist()) != 3 else 0)\" '" +
      path + "'";
  // Zero only if the shell found Python and the script exited with 0. An archive that zipfile
  // cannot open raises an exception there, which also gives a nonzero status.
  const int status = std::system(command.c_str());
  std::remove(path.c_str());
  return status == 0;
}

TEST(ThreeMfWriter, EveryFormOfTheArchiveIsWhole) {
  const Mesh mesh = LargeMesh();
  for (const ModelCompression compression :
       {ModelCompression::Stored, ModelCompression::Deflated}) {
    WriteSettings settings;
    settings.Compression = compression;
    settings.Threads = 2;
    EXPECT_TRUE(ZipfileFindsItWhole(MeshPackage(mesh, settings)));
  }

  // The zip64 form, which only a model part past 4 GiB needs, on a small package: lib3mf reads
  // it, the model part given in two pieces.
  const std::string model =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<model unit=\"millimeter\" "
      "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\"><resources><object "
      "id=\"1\" type=\"model\"><mesh><vertices><vertex x=\"0\" y=\"0\" z=\"0\"/><vertex x=\"1\" "
      "y=\"0\" z=\"0\"/><vertex x=\"0\" y=\"1\" z=\"0\"/><vertex x=\"0\" y=\"0\" "
      "z=\"1\"/></vertices><triangles><triangle v1=\"0\" v2=\"2\" v3=\"1\"/><triangle v1=\"0\" "
      "v2=\"1\" v3=\"3\"/><triangle v1=\"0\" v2=\"3\" v3=\"2\"/><triangle v1=\"1\" v2=\"2\" "
      "v3=\"3\"/></triangles></mesh></object></resources><build><item "
      "objectid=\"1\"/></build></model>";
  std::ostringstream out;
  LatticeThreeMf::ZipWriter zip(out);
  ThreeMfFixtures::AddPackageParts(zip);
  zip.BeginEntry("3D/3dmodel.model", false, true);
  // The second piece takes model.size() - half, so an odd length loses no byte.
  const std::size_t half = model.size() / 2;
  const auto* text = reinterpret_cast<const std::uint8_t*>(model.data());
  // Each piece's checksum starts afresh from 0, while the archive records one for the whole entry.
  // The zipfile check below therefore also covers how the two are combined. Both sizes passed are
  // equal because the text goes in uncompressed.
  zip.AppendPiece(text, half, half, static_cast<std::uint32_t>(crc32(0, text, half)));
  zip.AppendPiece(
      text + half, model.size() - half, model.size() - half,
      static_cast<std::uint32_t>(crc32(0, text + half, static_cast<uInt>(model.size() - half))));
  zip.EndEntry();
  const std::uint64_t written = zip.Finish();
  EXPECT_EQ(written, out.str().size());
  EXPECT_TRUE(ZipfileFindsItWhole(out.str()));
  const Lib3mfReadBack back = Lib3mfReadBack::Of(out.str());
  ASSERT_EQ(back.Objects.size(), 1u);
  // Four triangles of a tetrahedron, three indices each.
  EXPECT_EQ(back.Objects[0].Triangles.size(), 12u);
}

// The slicer (its own 3MF reader) takes a stored and a deflated mesh package as the same part.
TEST(ThreeMfWriter, TheSlicerReadsTheSamePartFromEitherForm) {
  if (std::string(LATTICETHREEMF_TEST_SLICER).empty()) {
    GTEST_SKIP() << "prusa-slicer not found (its part is off)";
  }
  const Mesh mesh = Sphere(24, 32, 10.0f, 20.0f);
  // The expected volume is that of the mesh itself, since flat triangles enclose less than the
  // round sphere. Each triangle adds the signed volume a . (b x c) / 6 of the tetrahedron it forms
  // with the origin. As the mesh is closed and faces outwards, the parts outside it cancel,
  // wherever the sphere lies. The factors are widened to double to keep float rounding out of the
  // sum.
  double volume = 0.0;
  for (std::size_t t = 0; t < mesh.Triangles.size(); t += 3) {
    const float* a = &mesh.Points[std::size_t{3} * mesh.Triangles[t]];
    const float* b = &mesh.Points[std::size_t{3} * mesh.Triangles[t + 1]];
    const float* c = &mesh.Points[std::size_t{3} * mesh.Triangles[t + 2]];
    volume += (double{a[0]} * (double{b[1]} * c[2] - double{b[2]} * c[1]) -
               double{a[1]} * (double{b[0]} * c[2] - double{b[2]} * c[0]) +
               double{a[2]} * (double{b[0]} * c[1] - double{b[1]} * c[0])) /
              6.0;
  }
  for (const ModelCompression compression :
       {ModelCompression::Stored, ModelCompression::Deflated}) {
    WriteSettings settings;
    settings.Compression = compression;
    const std::string path = Saved("slicer.3mf", MeshPackage(mesh, settings));
    const std::string report = path + ".txt";
    std::string command = LATTICETHREEMF_TEST_SLICER;
    command += " --info '" + path;
    command += "' > '" + report;
    command += "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream file(report);
    // The parentheses around the first argument keep this from being parsed as the declaration of
    // a function.
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    std::remove(report.c_str());
    // 2 * 32 * 23 = 1472 facets for this sphere.
    EXPECT_NE(text.find("number_of_facets = " + std::to_string(mesh.Triangles.size() / 3)),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("manifold = yes"), std::string::npos) << text;
    const std::size_t at = text.find("volume = ");
    ASSERT_NE(at, std::string::npos) << text;
    // Skips the nine characters of "volume = "; strtod then stops at the first character that is
    // not part of the number. The tolerance is a thousandth of the volume, which leaves room for
    // the rounding of printed decimals.
    EXPECT_NEAR(std::strtod(text.c_str() + at + 9, nullptr), volume, 1e-3 * volume) << text;
  }
}

} // namespace
