// The lattice tool's commands end to end: what generate writes is what info reports and what
// the library reads back; 3MF files read back with lib3mf and import to the same lattice; the
// VTK and SVG files carry every node and beam.
#include "ScratchFolder.h"
#include "ThreeMfFile.h"
#include "ToolChecks.h"
#include "ToolRun.h"

#include "LatticeNBModel.h"
#include "LatticeNBModelTypeVisitor.h"
#include "LatticePatternNBModel.h"
#include "LatticeStreamServices.h"
#include "ZURMathStream.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>

namespace {

using nlohmann::json;

// Reads a lattice file with the library alone.
std::unique_ptr<LatticeNBModel> LoadWithLibrary(const std::string& path) {
  ZURMathStream stream = ZURMathStream::LoadFromFile(path);
  // Starts as null and is filled in by UnStream. A failed read is recorded by the EXPECT but does
  // not end the calling test, so the returned pointer can be null. The caller owns the lattice.
  LatticeNBModel* lattice = nullptr;
  EXPECT_EQ(LatticeStreamServices::UnStream(stream, lattice), S_OK);
  return std::unique_ptr<LatticeNBModel>(lattice);
}

// What one kind of cell should yield, from which the tests work out the numbers for a whole block.
// The flags must agree with the counts: bcc has 8 corners and a body centre, hence 9 nodes, while
// fcc has 8 corners and 6 face centres, hence 14.
struct CellCase {
  // Serves both as the value of --cell and as the last part of the test's name, so it must suit
  // the two.
  const char* Name;
  std::uint32_t PatternNodes;
  std::uint32_t PatternBeams;
  // Whether the cell has nodes inside (body or face centres), whose beams end at the inner radius.
  bool HasInnerNodes;
  bool HasBodyCentre;
  bool HasFaceCentres;
};

// Distinct node positions of an nx x ny x nz block: stamps repeat the nodes on shared faces.
std::size_t DistinctPositions(const CellCase& cell, std::size_t nx, std::size_t ny,
                              std::size_t nz) {
  // Corners form a grid with one more point than cells along each axis: a 2 x 3 x 4 block has 3 *
  // 4 * 5 = 60.
  std::size_t positions = (nx + 1) * (ny + 1) * (nz + 1);
  if (cell.HasBodyCentre) {
    // A body centre belongs to one cell alone, so there are as many as cells: 24 for 2 x 3 x 4,
    // which makes 84 positions for bcc.
    positions += nx * ny * nz;
  }
  if (cell.HasFaceCentres) {
    // Faces are counted by the axis they are perpendicular to, with one more layer than cells
    // along it. For 2 x 3 x 4 that is 36 + 32 + 30 = 98, so fcc has 60 + 98 = 158 positions,
    // against 24 * 14 = 336 stamped nodes.
    positions += (nx + 1) * ny * nz + nx * (ny + 1) * nz + nx * ny * (nz + 1);
  }
  return positions;
}

class GenerateCellTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(GenerateCellTest, InfoReportsTheStampedBlockAndTheLibraryReadsItBack) {
  const CellCase& cell = GetParam();
  ScratchFolder folder;
  // The counts and the cell sizes differ from axis to axis, so that swapped axes would show in the
  // boxes or in the number of distinct positions. The block measures 2 * 1, 3 * 2 and 4 * 0.5,
  // that is 2 x 6 x 2.
  RunOk(folder,
        {"generate", "--stamp", "--cell", cell.Name, "--cells", "2", "3", "4", "--cell-size", "1",
         "2", "0.5", "--radius", "0.1", "--inner-radius", "0.04", "-o", "block.zms"});

  const std::uint32_t cells = 2 * 3 * 4;
  // A cubic cell has corners only, so the inner radius is given to the command but reaches no
  // beam, and the smallest radius stays 0.1.
  const double minRadius = cell.HasInnerNodes ? 0.04 : 0.1;
  const json info = InfoOf(folder, "block.zms");
  EXPECT_EQ(info["kind"], "pattern");
  // Each stamp brings its full set of nodes, even where neighbours touch: for bcc 24 * 9 = 216
  // nodes, not the 84 distinct positions.
  EXPECT_EQ(info["nodes"], cells * cell.PatternNodes);
  EXPECT_EQ(info["beams"], cells * cell.PatternBeams);
  // Stamps shift ids past the sup ids, starting at 1: the ids run 1..count without gaps.
  EXPECT_EQ(info["node_sup_id"], cells * cell.PatternNodes);
  EXPECT_EQ(info["beam_sup_id"], cells * cell.PatternBeams);
  EXPECT_EQ(info["min_radius"], minRadius);
  EXPECT_EQ(info["max_radius"], 0.1);
  // The box encloses the beams' thickness, not just the node centres: the corner nodes at 0 and at
  // (2, 6, 2) are widened by their radius of 0.1.
  EXPECT_EQ(info["bounding_box"]["min"], json({-0.1, -0.1, -0.1}));
  EXPECT_EQ(info["bounding_box"]["max"], json({2.1, 6.1, 2.1}));
  // Stamps are never joined to each other: one part per cell.
  EXPECT_EQ(info["connected_parts"]["count"], cells);
  // The list stops at five sizes although there are 24 parts. As every part is one stamp, all five
  // equal the node count of the cell.
  EXPECT_EQ(info["connected_parts"]["largest"],
            json(std::vector<std::uint32_t>(5, cell.PatternNodes)));
  EXPECT_EQ(info["pattern"]["nodes"], cell.PatternNodes);
  EXPECT_EQ(info["pattern"]["beams"], cell.PatternBeams);
  EXPECT_EQ(info["pattern"]["connected_parts"]["count"], 1);
  // The pattern is a single cell of 1 x 2 x 0.5, again widened by 0.1 on each side.
  EXPECT_EQ(info["pattern"]["bounding_box"]["max"], json({1.1, 2.1, 0.6}));
  EXPECT_EQ(info["pattern"]["copies_by_count"], cells);

  const std::unique_ptr<LatticeNBModel> lattice = LoadWithLibrary(folder.File("block.zms"));
  ASSERT_TRUE(lattice);
  LatticeNBModelTypeVisitor visitor;
  LatticeNBModelTypeVisitor::LatticeType type = LatticeNBModelTypeVisitor::UndefinedLattice;
  ASSERT_EQ(visitor.GetType(*lattice, type), S_OK);
  EXPECT_EQ(type, LatticeNBModelTypeVisitor::PatternLattice);
  // The set merges only coordinates that are exactly equal, so the expected size is reached only
  // if neighbouring stamps put their shared nodes at identical values, without rounding
  // differences.
  std::set<std::array<double, 3>> positions;
  LatticeNBModel::vertex_iterator node, nodesEnd;
  for (boost::tie(node, nodesEnd) = lattice->GetNodes(); node != nodesEnd; ++node) {
    const LatticeNBModel::Node<double>& record = (*lattice)[*node];
    positions.insert({record.X, record.Y, record.Z});
  }
  EXPECT_EQ(positions.size(), DistinctPositions(cell, 2, 3, 4));
  EXPECT_TRUE(positions.count({2.0, 6.0, 2.0}) == 1) << "the far corner of the block";

  const std::string text = RunOk(folder, {"info", "block.zms"}).Out;
  EXPECT_NE(text.find("block.zms: pattern lattice"), std::string::npos) << text;
  EXPECT_NE(text.find(std::to_string(cells * cell.PatternBeams)), std::string::npos) << text;
}

// Octet has the same nodes as fcc and differs only in having 12 more beams, so a mix-up of the two
// shows in the beam counts alone.
INSTANTIATE_TEST_SUITE_P(Cells, GenerateCellTest,
                         ::testing::Values(CellCase{"cubic", 8, 12, false, false, false},
                                           CellCase{"bcc", 9, 8, true, true, false},
                                           CellCase{"fcc", 14, 24, true, false, true},
                                           CellCase{"octet", 14, 36, true, false, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(GenerateTest, WithoutOptionsWritesTenCubedBccCellsJoinedToLatticeZms) {
  ScratchFolder folder;
  RunOk(folder, {"generate"});
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"lattice.zms"});
  const json info = InfoOf(folder, "lattice.zms");
  EXPECT_EQ(info["kind"], "plain");
  // Joined cells share their corners: 11 * 11 * 11 = 1331 corners and 1000 body centres give 2331
  // nodes, where stamping would give 9000. Beams are not shared in bcc, so all 8 * 1000 remain.
  EXPECT_EQ(info["nodes"], 11 * 11 * 11 + 10 * 10 * 10);
  EXPECT_EQ(info["beams"], 8000);
  EXPECT_EQ(info["connected_parts"]["count"], 1);
  EXPECT_EQ(info["min_radius"], 0.05);
  // Ten cells of size 1, widened by the radius of 0.05.
  EXPECT_EQ(info["bounding_box"]["max"], json({10.05, 10.05, 10.05}));
}

TEST(GenerateTest, MinRadiusRaisesThinnerBeamEndsInLatticeAndPattern) {
  ScratchFolder folder;
  // The floor of 0.05 lies between the two radii: it has to lift the inner 0.02 and leave the
  // outer 0.08 alone.
  RunOk(folder, {"generate", "--stamp", "-n", "2", "--radius", "0.08", "--inner-radius", "0.02",
                 "--min-radius", "0.05", "-o", "raised.zms"});
  const json info = InfoOf(folder, "raised.zms");
  EXPECT_EQ(info["min_radius"], 0.05);
  EXPECT_EQ(info["max_radius"], 0.08);
  // The pattern stored with the lattice must be raised too, or it would no longer match its
  // stamps.
  EXPECT_EQ(info["pattern"]["min_radius"], 0.05);

  const std::unique_ptr<LatticeNBModel> lattice = LoadWithLibrary(folder.File("raised.zms"));
  LatticeNBModel::edge_iterator beam, beamsEnd;
  for (boost::tie(beam, beamsEnd) = lattice->GetBeams(); beam != beamsEnd; ++beam) {
    // In the default bcc cell a beam starts at a corner, with the outer radius, and ends at the
    // body centre, where the raised inner radius applies.
    EXPECT_EQ((*lattice)[*beam].StartRadius, 0.08);
    EXPECT_EQ((*lattice)[*beam].EndRadius, 0.05);
  }
}

// A small fcc block with tapered beams, so that the two end radii of each beam differ.
class ExportTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The cell size 1.5 and the radii 0.125 and 0.0625 are exact in binary, as float and as
    // double. The tests can therefore compare values after a trip through 3MF or text for
    // equality; a radius such as 0.1 would not survive the conversion to float unchanged.
    RunOk(Folder, {"generate", "--stamp", "--cell", "fcc", "--cells", "2", "2", "1", "--cell-size",
                   "1.5", "--radius", "0.125", "--inner-radius", "0.0625", "-o", "fcc.zms"});
    Lattice = LoadWithLibrary(Folder.File("fcc.zms"));
    ASSERT_TRUE(Lattice);
    ASSERT_EQ(Lattice->NumBeams(), 4u * 24u);
  }

  ScratchFolder Folder;
  // The reference for all exports: read by the library from the very file that the tool is given,
  // so the tool's own reading is under test as well.
  std::unique_ptr<LatticeNBModel> Lattice;
};

TEST_F(ExportTest, ThreeMfHoldsEveryNodeAndBeamWithBothRadii) {
  RunOk(Folder, {"export", "fcc.zms", "-o", "fcc.3mf"});
  const std::vector<ThreeMfMesh> meshes = ThreeMfFile::Read(Folder.File("fcc.3mf"));
  ASSERT_EQ(meshes.size(), 1u);
  const ThreeMfMesh& mesh = meshes[0];
  EXPECT_EQ(mesh.Triangles, 0u);
  ASSERT_EQ(mesh.Vertices.size(), Lattice->NumNodes());
  ASSERT_EQ(mesh.Beams.size(), Lattice->NumBeams());

  LatticeNBModel::vertex_iterator node, nodesEnd;
  for (boost::tie(node, nodesEnd) = Lattice->GetNodes(); node != nodesEnd; ++node) {
    const LatticeNBModel::Node<double>& record = (*Lattice)[*node];
    // The node's descriptor doubles as its index into the file's vertices, so this also checks
    // that the export keeps the order of the nodes.
    const ThreeMfMesh::Vertex& vertex = mesh.Vertices[*node];
    EXPECT_EQ(vertex.X, static_cast<float>(record.X));
    EXPECT_EQ(vertex.Y, static_cast<float>(record.Y));
    EXPECT_EQ(vertex.Z, static_cast<float>(record.Z));
  }
  std::size_t index = 0;
  LatticeNBModel::edge_iterator beam, beamsEnd;
  for (boost::tie(beam, beamsEnd) = Lattice->GetBeams(); beam != beamsEnd; ++beam, ++index) {
    const LatticeNBModel::Beam<double>& record = (*Lattice)[*beam];
    const ThreeMfMesh::Beam& written = mesh.Beams[index];
    // Beams refer to nodes by id, the 3MF file by position in the vertex list. GetNodeFromId
    // translates; comparing the ids directly would fail, because the ids of stamped nodes start at
    // 1 and the positions at 0.
    EXPECT_EQ(written.A, Lattice->GetNodeFromId(record.StartId));
    EXPECT_EQ(written.B, Lattice->GetNodeFromId(record.EndId));
    // lib3mf keeps radii as floats.
    EXPECT_FLOAT_EQ(static_cast<float>(written.RadiusA), static_cast<float>(record.StartRadius));
    EXPECT_FLOAT_EQ(static_cast<float>(written.RadiusB), static_cast<float>(record.EndRadius));
    // Guards the two checks above: with equal end radii, an export that swapped them or wrote one
    // of them twice would pass unnoticed.
    EXPECT_NE(written.RadiusA, written.RadiusB);
  }
}

TEST_F(ExportTest, ImportOfTheThreeMfGivesBackTheSameLattice) {
  RunOk(Folder, {"export", "fcc.zms", "-o", "fcc.3mf"});
  RunOk(Folder, {"import", "fcc.3mf", "-o", "imported.zms"});
  const std::unique_ptr<LatticeNBModel> imported = LoadWithLibrary(Folder.File("imported.zms"));
  ASSERT_TRUE(imported);
  LatticeNBModelTypeVisitor visitor;
  LatticeNBModelTypeVisitor::LatticeType type = LatticeNBModelTypeVisitor::UndefinedLattice;
  ASSERT_EQ(visitor.GetType(*imported, type), S_OK);
  // The source was a pattern lattice, but what comes back from 3MF is a plain one.
  EXPECT_EQ(type, LatticeNBModelTypeVisitor::BaseLattice);

  // The file holds positions and radii as short decimals, which come back exactly; ids are
  // renumbered from 0 in file order.
  ASSERT_EQ(imported->NumNodes(), Lattice->NumNodes());
  ASSERT_EQ(imported->NumBeams(), Lattice->NumBeams());
  for (std::size_t v = 0; v < Lattice->NumNodes(); ++v) {
    const LatticeNBModel::Node<double>& expected = (*Lattice)[v];
    const LatticeNBModel::Node<double>& actual = (*imported)[v];
    EXPECT_EQ(std::tie(actual.X, actual.Y, actual.Z, actual.Radius),
              std::tie(expected.X, expected.Y, expected.Z, expected.Radius));
    // The original ids start at 1, so ids are the one node field checked here against the position
    // instead of the source lattice.
    EXPECT_EQ(actual.Id, v);
  }
  // This iterator is advanced without an end check of its own. The ASSERT on equal beam counts
  // above is what keeps it within range.
  LatticeNBModel::edge_iterator expectedBeam = Lattice->GetBeams().first;
  LatticeNBModel::edge_iterator actualBeam, actualEnd;
  std::uint32_t index = 0;
  for (boost::tie(actualBeam, actualEnd) = imported->GetBeams(); actualBeam != actualEnd;
       ++actualBeam, ++expectedBeam, ++index) {
    // Compares both ends as an ordered pair, so a beam that came back reversed would fail even
    // though it joins the same nodes.
    EXPECT_EQ(imported->GetNodes(*actualBeam), Lattice->GetNodes(*expectedBeam));
    const LatticeNBModel::Beam<double>& expected = (*Lattice)[*expectedBeam];
    const LatticeNBModel::Beam<double>& actual = (*imported)[*actualBeam];
    EXPECT_EQ(actual.StartRadius, expected.StartRadius);
    EXPECT_EQ(actual.EndRadius, expected.EndRadius);
    EXPECT_EQ(actual.Id, index);
  }
  // Both have four parts, one per stamp. An import that merged nodes at equal positions would join
  // the stamps and lower the count.
  EXPECT_EQ(imported->GetNbConnectedComponents(), Lattice->GetNbConnectedComponents());

  // A second trip changes nothing at all: the ids now match the file's numbering.
  RunOk(Folder, {"export", "imported.zms", "-o", "again.3mf"});
  // Without -o the import names its output after the input: again.3mf becomes again.zms, which is
  // read next.
  RunOk(Folder, {"import", "again.3mf"});
  // Compares the files byte for byte. This cannot be done with fcc.zms itself, whose ids start at
  // 1 and which holds a pattern.
  EXPECT_EQ(Folder.Read("again.zms"), Folder.Read("imported.zms"));
}

TEST_F(ExportTest, VtkHoldsPointsLinesAndRadii) {
  RunOk(Folder, {"export", "fcc.zms", "-o", "fcc.vtk"});
  // The whole test reads this one stream from front to back, each block starting where the last
  // one ended. The checks must therefore stay in the order of the file, and a block may not be
  // left half read.
  std::istringstream vtk(Folder.Read("fcc.vtk"));
  std::string line;
  std::getline(vtk, line);
  EXPECT_EQ(line, "# vtk DataFile Version 3.0");
  // The second line of a legacy VTK file is a free title. It is read only to be skipped, and the
  // next getline overwrites it.
  std::getline(vtk, line);
  std::getline(vtk, line);
  EXPECT_EQ(line, "ASCII");
  std::getline(vtk, line);
  EXPECT_EQ(line, "DATASET UNSTRUCTURED_GRID");

  std::string word, type;
  std::size_t count = 0, size = 0;
  vtk >> word >> count >> type;
  // An ASSERT, as the count just read controls the loop that follows.
  ASSERT_EQ(std::tie(word, count, type), std::make_tuple("POINTS", Lattice->NumNodes(), "double"));
  for (std::size_t v = 0; v < count; ++v) {
    double x, y, z;
    vtk >> x >> y >> z;
    EXPECT_EQ(std::tie(x, y, z), std::tie((*Lattice)[v].X, (*Lattice)[v].Y, (*Lattice)[v].Z));
  }
  vtk >> word >> count >> size;
  // The last number is the total of integers in the block. Each line takes three, its number of
  // ends and two point indices, so 96 beams give 288.
  ASSERT_EQ(std::tie(word, count, size),
            std::make_tuple("CELLS", Lattice->NumBeams(), 3 * Lattice->NumBeams()));
  // Keeps the beams in the order of the CELLS block, because the cell data further down lists its
  // values in that same order.
  std::vector<LatticeNBModel::Beam<double>> beams;
  LatticeNBModel::edge_iterator beam, beamsEnd;
  for (boost::tie(beam, beamsEnd) = Lattice->GetBeams(); beam != beamsEnd; ++beam) {
    std::size_t ends = 0, a = 0, b = 0;
    vtk >> ends >> a >> b;
    EXPECT_EQ(std::make_tuple(ends, a, b),
              std::make_tuple(2u, Lattice->GetNodes(*beam).first, Lattice->GetNodes(*beam).second));
    beams.push_back((*Lattice)[*beam]);
  }
  vtk >> word >> count;
  ASSERT_EQ(std::tie(word, count), std::make_tuple("CELL_TYPES", Lattice->NumBeams()));
  for (std::size_t c = 0; c < count; ++c) {
    int cellType = 0;
    vtk >> cellType;
    // 3 is the VTK cell type for a line with two ends.
    EXPECT_EQ(cellType, 3) << "cell " << c << " is not a line";
  }

  // Point data: the scalars radius and the field node_id. Cell data: the scalars radius (the
  // mean of the two ends) and the fields start_radius, end_radius and beam_id.
  const auto expectHeader = [&vtk](const std::vector<std::string>& expected) {
    for (const std::string& word : expected) {
      std::string read;
      vtk >> read;
      // ASSERT leaves only this lambda, not the test, so after a wrong header the checks below
      // still run and may report follow-up failures; the first one is the one to look at.
      ASSERT_EQ(read, word);
    }
  };
  const std::string nodeCount = std::to_string(Lattice->NumNodes());
  const std::string beamCount = std::to_string(Lattice->NumBeams());
  expectHeader(
      {"POINT_DATA", nodeCount, "SCALARS", "radius", "double", "1", "LOOKUP_TABLE", "default"});
  for (std::size_t v = 0; v < Lattice->NumNodes(); ++v) {
    double radius;
    vtk >> radius;
    EXPECT_EQ(radius, (*Lattice)[v].Radius);
  }
  // After FIELD come the field's name and its number of arrays, then for each array its name,
  // components per entry, number of entries and type.
  expectHeader({"FIELD", "NodeData", "1", "node_id", "1", nodeCount, "unsigned_int"});
  for (std::size_t v = 0; v < Lattice->NumNodes(); ++v) {
    std::uint32_t id;
    vtk >> id;
    EXPECT_EQ(id, (*Lattice)[v].Id);
  }
  expectHeader(
      {"CELL_DATA", beamCount, "SCALARS", "radius", "double", "1", "LOOKUP_TABLE", "default"});
  for (const auto& record : beams) {
    double radius;
    vtk >> radius;
    // Here (0.125 + 0.0625) / 2 = 0.09375, which is exact in binary and so can be compared for
    // equality.
    EXPECT_EQ(radius, 0.5 * (record.StartRadius + record.EndRadius));
  }
  expectHeader({"FIELD", "BeamData", "3", "start_radius", "1", beamCount, "double"});
  for (const auto& record : beams) {
    double radius;
    vtk >> radius;
    EXPECT_EQ(radius, record.StartRadius);
  }
  // No FIELD line this time: this array and beam_id are the second and third of the three
  // announced by BeamData.
  expectHeader({"end_radius", "1", beamCount, "double"});
  for (const auto& record : beams) {
    double radius;
    vtk >> radius;
    EXPECT_EQ(radius, record.EndRadius);
  }
  expectHeader({"beam_id", "1", beamCount, "unsigned_int"});
  for (const auto& record : beams) {
    std::uint32_t id;
    vtk >> id;
    EXPECT_EQ(id, record.Id);
  }
  // Tries to read one word too many, which has to run into the end of the file.
  vtk >> word;
  EXPECT_TRUE(vtk.eof()) << "after the last array: " << word;
}

std::size_t Occurrences(const std::string& text, const std::string& word) {
  std::size_t count = 0;
  // Moves on by one character after each match, so overlapping matches would count separately. The
  // tags searched for below cannot overlap themselves.
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    ++count;
  }
  return count;
}

TEST_F(ExportTest, SvgDrawsEveryBeamAndNamesTheCountsAndBox) {
  RunOk(Folder, {"export", "fcc.zms", "-o", "fcc.svg"});
  const std::string svg = Folder.Read("fcc.svg");
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
  // Every beam is one capsule or, seen end-on, one disc; fcc cells have no node without beams.
  EXPECT_EQ(Occurrences(svg, "<path ") + Occurrences(svg, "<circle "), Lattice->NumBeams());
  // A coordinate that is not a number would be printed as nan and spoil the drawing without making
  // the file unreadable as text.
  EXPECT_EQ(Occurrences(svg, "nan"), 0u);
  // The 2 x 2 x 1 block has 4 cells, hence 4 * 14 = 56 nodes, 4 * 24 = 96 beams and, as stamps
  // stay separate, 4 parts.
  EXPECT_NE(svg.find("fcc.zms: pattern lattice, 56 nodes, 96 beams, 4 connected parts"),
            std::string::npos);
  // Two cells of 1.5 plus the radius give 3 + 0.125 = 3.125 in x and y; the single layer in z
  // gives 1.5 + 0.125 = 1.625.
  EXPECT_NE(svg.find("box (-0.125, -0.125, -0.125) to (3.125, 3.125, 1.625)"), std::string::npos);
  EXPECT_NE(svg.find("isometric view"), std::string::npos);
}

} // namespace
