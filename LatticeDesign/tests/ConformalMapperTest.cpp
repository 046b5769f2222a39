// Conformal lattices: a unit-cube hexahedron gives the cell itself, a structured box mesh gives
// the joined block, shapes that close on themselves share their seam nodes, curved Gmsh meshes
// give one part inside the part, and bad hexahedra are named.
#include "BlockGeneration.h"
#include "ConformalMapping.h"
#include "DesignError.h"
#include "HexMeshFiles.h"
#include "HexMeshMaps.h"
#include "HexMeshReading.h"
#include "LatticeNBModel.h"
#include "LatticeWelding.h"
#include "UnitCell.h"

#include <Interrupted.h>
#include <Interrupter.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

using LatticeDesign::CheckConformal;
using LatticeDesign::ConformalEstimate;
using LatticeDesign::ConformSettings;
using LatticeDesign::DesignError;
using LatticeDesign::HexMesh;
using LatticeDesign::MapConformal;
using LatticeDesign::PlanConformal;
using LatticeDesign::UnitCell;
namespace HexMeshMaps = LatticeDesign::HexMeshMaps;

namespace {

using Point = std::array<double, 3>;

// Maps with a plain Interrupter, so the callers here need not build one. The test that stops the
// work and the one that passes a bad radius call MapConformal directly instead.
std::unique_ptr<LatticeNBModel> Map(const UnitCell& cell, const HexMesh& mesh,
                                    const ConformSettings& settings = {}) {
  LatticeProgress::Interrupter progress;
  return MapConformal(cell, mesh, settings, progress);
}

// The positions come in the lattice's own node order and coincident nodes stay as separate
// entries, so a caller that compares two lattices must sort both lists first.
std::vector<Point> NodePositions(const LatticeNBModel& lattice) {
  std::vector<Point> positions;
  for (auto [v, end] = lattice.GetNodes(); v != end; ++v) {
    positions.push_back({lattice[*v].X, lattice[*v].Y, lattice[*v].Z});
  }
  return positions;
}

// Each beam as the ordered pair of its end positions, rounded to tolerance.
std::set<std::array<long long, 6>> BeamEnds(const LatticeNBModel& lattice, double tolerance) {
  // A set holds a doubled beam once, so callers compare NumBeams as well to catch duplicates. With
  // tolerance 1e-9 a coordinate of 0.75 becomes 750000000, and differences far below the tolerance
  // normally round to the same integer.
  std::set<std::array<long long, 6>> ends;
  for (auto [e, end] = lattice.GetBeams(); e != end; ++e) {
    const auto [a, b] = lattice.GetNodes(*e);
    std::array<long long, 3> p{};
    std::array<long long, 3> q{};
    const LatticeNBModel::Node<double>* nodes[2] = {&lattice[a], &lattice[b]};
    for (int k = 0; k < 2; ++k) {
      const double xyz[3] = {nodes[k]->X, nodes[k]->Y, nodes[k]->Z};
      for (int axis = 0; axis < 3; ++axis) {
        (k == 0 ? p : q)[axis] = std::llround(xyz[axis] / tolerance);
      }
    }
    // A beam from A to B and one from B to A must give the same key, since two generators may
    // store the ends in either order.
    if (q < p) {
      std::swap(p, q);
    }
    ends.insert({p[0], p[1], p[2], q[0], q[1], q[2]});
  }
  return ends;
}

// Welds at the given tolerance and returns how much there was to weld: merged nodes plus beams
// that became duplicates. Zero means the lattice already shares its nodes at that tolerance. The
// lattice passed in is const and keeps its nodes.
std::uint64_t MergedAt(const LatticeNBModel& lattice, double tolerance) {
  const LatticeDesign::WeldReport report = LatticeDesign::WeldLattice(lattice, tolerance).Report;
  return report.MergedNodes + report.DuplicateBeams;
}

// The hexahedron's corners renumbered by one of the cube's 24 rotations (a valid, right-handed
// numbering of the same hexahedron).
HexMesh::Hexahedron Rotated(const HexMesh::Hexahedron& hex, int rotation) {
  // Corner c sits at (i, j, k); the rotation permutes and flips axes.
  static const int CornerAt[2][2][2] = {{{0, 4}, {3, 7}}, {{1, 5}, {2, 6}}};
  // The inverse of CornerAt: corner 2 sits at (1, 1, 0) and CornerAt[1][1][0] is 2. The two tables
  // must change together.
  static const int Bits[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                 {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  // The first three are cyclic, hence even; the last three swap two axes, hence odd. The test for
  // odd below relies on this order.
  static const int Permutations[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1},
                                         {1, 0, 2}, {0, 2, 1}, {2, 1, 0}};
  const int* perm = Permutations[rotation % 6];
  const bool odd = rotation % 6 >= 3;
  // Six permutations times four flip patterns give the 24 rotations, so rotation must lie in
  // 0..23.
  int flips = rotation / 6; // 0..3: an even number of flips for even permutations
  int flip[3] = {flips & 1, (flips >> 1) & 1, 0};
  // The third flip is not free: an odd permutation mirrors the cube and needs an odd number of
  // flips to become right-handed again. Rotation 3 swaps the first two axes and gets flips {0, 0,
  // 1}, so new corner 0 is old corner 4 and new corner 1 is old corner 7.
  flip[2] = (flip[0] + flip[1] + (odd ? 1 : 0)) & 1;
  HexMesh::Hexahedron out{};
  for (int c = 0; c < 8; ++c) {
    int at[3];
    for (int axis = 0; axis < 3; ++axis) {
      at[axis] = Bits[c][perm[axis]] ^ flip[axis];
    }
    out[static_cast<std::size_t>(c)] = hex[static_cast<std::size_t>(CornerAt[at[0]][at[1]][at[2]])];
  }
  return out;
}

} // namespace

// With one unit hexahedron the mapping is the identity, so the result is held against
// GenerateBlock for a single cell. Node positions are compared as exact doubles, without a
// tolerance: the mapping may not add rounding in this case.
TEST(ConformalMapping, UnitCubeHexahedronReproducesTheCellExactly) {
  const HexMesh cube = HexMeshMaps::Box({0.0, 0.0, 0.0}, {1.0, 1.0, 1.0}, 1, 1, 1);
  for (const std::string& name : UnitCell::BuiltInNames()) {
    SCOPED_TRACE(name);
    const UnitCell cell = UnitCell::BuiltIn(name);
    LatticeDesign::BlockSettings block;
    block.Cells[0] = block.Cells[1] = block.Cells[2] = 1;
    const auto expected = LatticeDesign::GenerateBlock(cell, block);
    const auto mapped = Map(cell, cube);
    std::vector<Point> a = NodePositions(*mapped);
    std::vector<Point> b = NodePositions(*expected);
    // The two generators may add their nodes in different orders; sorting leaves just the
    // positions to compare.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
    EXPECT_EQ(mapped->NumBeams(), expected->NumBeams());
    EXPECT_EQ(BeamEnds(*mapped, 1e-12), BeamEnds(*expected, 1e-12));
  }
}

// A shifted origin and a cell size other than 1 make the test notice a mapping that drops the
// offset or the scale. The box runs over 4 * 0.75 = 3 along each axis, the same extent as the
// block of 4 x 4 x 4 cells.
TEST(ConformalMapping, StructuredBoxMeshReproducesTheJoinedBlock) {
  const Point low{-1.0, 2.0, 0.5};
  const double size = 0.75;
  const HexMesh box =
      HexMeshMaps::Box(low, {low[0] + 4 * size, low[1] + 4 * size, low[2] + 4 * size}, 4, 4, 4);
  for (const std::string& name : UnitCell::BuiltInNames()) {
    SCOPED_TRACE(name);
    const UnitCell cell = UnitCell::BuiltIn(name);
    LatticeDesign::BlockSettings block;
    block.Cells[0] = block.Cells[1] = block.Cells[2] = 4;
    for (int axis = 0; axis < 3; ++axis) {
      block.CellSize[axis] = size;
      block.Origin[axis] = low[static_cast<std::size_t>(axis)];
    }
    const auto expected = LatticeDesign::GenerateBlock(cell, block);
    const auto mapped = Map(cell, box);
    // Counts come before the set of beam ends because the set would hide a beam that was built
    // twice.
    EXPECT_EQ(mapped->NumNodes(), expected->NumNodes());
    EXPECT_EQ(mapped->NumBeams(), expected->NumBeams());
    EXPECT_EQ(BeamEnds(*mapped, 1e-9), BeamEnds(*expected, 1e-9));
    // The weld tolerance follows the cell size, so that it stays tiny beside the shortest
    // distances in the lattice.
    EXPECT_EQ(MergedAt(*mapped, 1e-9 * size), 0u);
  }
}

TEST(ConformalMapping, SharedNodesDoNotDependOnHowEachHexahedronIsNumbered) {
  // Each hexahedron's corners renumbered by a different rotation of the cube: the symmetric
  // cells must still meet their neighbours node for node.
  HexMesh box = HexMeshMaps::Box({0.0, 0.0, 0.0}, {3.0, 3.0, 3.0}, 3, 3, 3);
  // Copied before the loop renumbers box: the nodes and the shapes stay the same and just the
  // corner order differs.
  const HexMesh plain = box;
  for (std::size_t h = 0; h < box.Hexahedra.size(); ++h) {
    // 7 has no common factor with 24, so the first 24 of the 27 hexahedra take 24 different
    // rotations and the last three repeat 0, 7 and 14. Neighbours thus disagree about their local
    // axes.
    box.Hexahedra[h] = Rotated(box.Hexahedra[h], static_cast<int>((h * 7) % 24));
  }
  // diamond is not in this list: it uses four of a cell's eight corners, and a quarter turn would
  // move it onto the other four, so rotated neighbours would not meet.
  for (const char* name : {"cubic", "bcc", "fcc", "octet", "kelvin"}) {
    SCOPED_TRACE(name);
    const UnitCell cell = UnitCell::BuiltIn(name);
    const auto rotated = Map(cell, box);
    const auto straight = Map(cell, plain);
    EXPECT_EQ(rotated->NumNodes(), straight->NumNodes());
    EXPECT_EQ(rotated->NumBeams(), straight->NumBeams());
    EXPECT_EQ(BeamEnds(*rotated, 1e-9), BeamEnds(*straight, 1e-9));
  }
}

// Checks a mesh whose last sector meets its first. If the seam were built twice, the node count
// would be too high and welding would find nodes to merge.
TEST(ConformalMapping, CylinderClosesAtTheSeamWithoutDuplicates) {
  // Cells along the radius, around the axis and along the height. For the hollow cylinder this
  // gives 72 cells and 3 * 12 * 4 + 72 = 216 nodes; around the axis there are nt grid points and
  // not nt + 1, because the seam is shared.
  const std::uint32_t nr = 2, nt = 12, nz = 3;
  const double r0 = 1.0, r1 = 2.0, height = 1.5;
  const auto lattice =
      Map(UnitCell::BuiltIn("bcc"), HexMeshMaps::Cylinder(r0, r1, height, nr, nt, nz));
  // Corner nodes of the grid (the seam once) plus one body centre per cell; 8 beams per cell.
  EXPECT_EQ(lattice->NumNodes(), (nr + 1) * nt * (nz + 1) + nr * nt * nz);
  EXPECT_EQ(lattice->NumBeams(), 8u * nr * nt * nz);
  EXPECT_EQ(lattice->GetNbConnectedComponents(), 1);
  // The tolerance is a billionth of one cell's radial width, (2 - 1) / 2.
  EXPECT_EQ(MergedAt(*lattice, 1e-9 * (r1 - r0) / nr), 0u);
  for (const Point& p : NodePositions(*lattice)) {
    const double r = std::hypot(p[0], p[1]);
    // Cell edges are straight chords, so they dip inside the inner circle. A chord over 30 degrees
    // comes within r0 * cos(15 degrees), about 0.966, of the axis. At the outer radius chords stay
    // inside the circle, so that bound needs room for rounding and no more.
    EXPECT_GE(r, r0 * std::cos(3.14159265358979 / nt) - 1e-12);
    EXPECT_LE(r, r1 + 1e-12);
    EXPECT_GE(p[2], 0.0);
    EXPECT_LE(p[2], height);
  }

  // Inner radius 0: the O-grid, a 3 x 3 core inside the ring of 2 x 12 cells.
  const HexMesh solid = HexMeshMaps::Cylinder(0.0, r1, height, nr, nt, nz);
  // The square core has nt / 4 = 3 cells along a side, so its outline has 12 points, one for each
  // sector of the ring around it. That gives (9 + 24) * 3 = 99 cells.
  const std::uint32_t core = nt / 4;
  const std::uint32_t cells = (core * core + nr * nt) * nz;
  ASSERT_EQ(solid.Hexahedra.size(), cells);
  const auto full = Map(UnitCell::BuiltIn("bcc"), solid);
  // Each level has 4 * 4 core points plus 2 * 12 ring points. The innermost ring circle is the
  // core's own outline and is not counted again: 40 * 4 + 99 = 259 nodes.
  EXPECT_EQ(full->NumNodes(), ((core + 1) * (core + 1) + nr * nt) * (nz + 1) + cells);
  EXPECT_EQ(full->NumBeams(), 8u * cells);
  EXPECT_EQ(full->GetNbConnectedComponents(), 1);
  EXPECT_EQ(MergedAt(*full, 1e-9 * r1 / nr), 0u);
  for (const Point& p : NodePositions(*full)) {
    EXPECT_LE(std::hypot(p[0], p[1]), r1 + 1e-12);
  }
  // Ten sectors cannot be split over the four sides of a square core, so the map must refuse them.
  EXPECT_THROW(HexMeshMaps::Cylinder(0.0, r1, height, nr, 10, nz), DesignError);
}

// Covers two shapes with no flat box to compare against: a closed shell, checked by counting, and
// a slab between two height fields, checked by bounds.
TEST(ConformalMapping, SphereShellAndSlabAreOnePartWithoutDuplicates) {
  const UnitCell cell = UnitCell::BuiltIn("octet");
  const std::uint32_t n = 3, layers = 2;
  const auto shell = Map(cell, HexMeshMaps::SphereShell(2.0, 3.0, n, layers));
  // Cube-surface grid points (6 n^2 + 2) on each of the layers + 1 spheres, the face centres
  // of every cell face once.
  const std::uint64_t cells = 6u * n * n * layers;
  // Counts cell faces once. The first term is the walls between neighbouring cells: 54 quads per
  // sphere have 4 edges each, shared by two, so 108 walls per layer. The second is the 54 quads on
  // each of the 3 spheres. Together 216 + 162 = 378 faces for 108 cells.
  const std::uint64_t faces = (6u * 4u * n * n / 2u) * layers + 6u * n * n * (layers + 1u);
  EXPECT_EQ(shell->NumNodes(), (6u * n * n + 2u) * (layers + 1u) + faces);
  // Four beams join a face centre to its corners and are shared with the neighbour; twelve join
  // the face centres inside a cell. Here that is 1512 + 1296 = 2808.
  EXPECT_EQ(shell->NumBeams(), 4u * faces + 12u * cells);
  EXPECT_EQ(shell->GetNbConnectedComponents(), 1);
  EXPECT_EQ(MergedAt(*shell, 1e-9), 0u);
  for (const Point& p : NodePositions(*shell)) {
    const double r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    // A cube face spans 90 degrees in n = 3 cells, so a cell covers about 30 degrees each way.
    // Flat cells sag inward in both directions, which is why the cosine of 15 degrees appears
    // twice: 2 * 0.966 * 0.966 is about 1.87.
    EXPECT_GE(r,
              2.0 * std::cos(3.14159265358979 / 4 / n) * std::cos(3.14159265358979 / 4 / n) - 1e-9);
    EXPECT_LE(r, 3.0 + 1e-12);
  }

  const auto slab = Map(UnitCell::BuiltIn("bcc"),
                        HexMeshMaps::BetweenSurfaces("0.2 * sin(x)", "1.5 + 0.1 * x * y", 0.0, 4.0,
                                                     0.0, 3.0, 4, 3, 2));
  EXPECT_EQ(slab->GetNbConnectedComponents(), 1);
  EXPECT_EQ(MergedAt(*slab, 1e-9), 0u);
  for (const Point& p : NodePositions(*slab)) {
    // The sine is curved between grid points, so cells may pass below it and the bound leaves a
    // wide margin.
    EXPECT_GE(p[2], std::min(0.0, 0.2 * std::sin(p[0])) - 0.2);
    // x * y is bilinear, so interpolating it over rectangular cells reproduces the upper surface
    // exactly; a margin for rounding is enough here.
    EXPECT_LE(p[2], 1.5 + 0.1 * p[0] * p[1] + 1e-9);
  }
}

TEST(ConformalMapping, QuadGridsGiveTheSameSlabAsTheirHeightFields) {
  // The grids of two height fields, sampled where BetweenSurfaces samples them.
  const std::uint32_t nu = 4, nv = 3;
  std::vector<HexMesh::Point> lower;
  std::vector<HexMesh::Point> upper;
  // BetweenGrids takes the points with i running fastest, (nu + 1) * (nv + 1) = 20 for each
  // surface.
  for (std::uint32_t j = 0; j <= nv; ++j) {
    for (std::uint32_t i = 0; i <= nu; ++i) {
      // The last sample takes the end value itself, so that rounding cannot move the border.
      const double x = i == nu ? 4.0 : 4.0 * i / nu;
      const double y = j == nv ? 3.0 : 3.0 * j / nv;
      lower.push_back({x, y, 0.2 * std::sin(x)});
      upper.push_back({x, y, 1.5 + 0.1 * x * y});
    }
  }
  const HexMesh grids = HexMeshMaps::BetweenGrids(lower, upper, nu, nv, 2);
  const HexMesh fields = HexMeshMaps::BetweenSurfaces("0.2 * sin(x)", "1.5 + 0.1 * x * y", 0.0, 4.0,
                                                      0.0, 3.0, nu, nv, 2);
  // Equal hexahedra mean equal node numbering, which is what allows the loop below to compare
  // nodes index by index. The positions get a small tolerance because one set comes from formulas
  // given as text.
  ASSERT_EQ(grids.Hexahedra, fields.Hexahedra);
  ASSERT_EQ(grids.Nodes.size(), fields.Nodes.size());
  for (std::size_t n = 0; n < grids.Nodes.size(); ++n) {
    for (std::size_t axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(grids.Nodes[n][axis], fields.Nodes[n][axis], 1e-12);
    }
  }
  // Now lower has 19 points against the 20 that nu and nv call for, and the mismatch must be
  // refused.
  lower.pop_back();
  EXPECT_THROW(HexMeshMaps::BetweenGrids(lower, upper, nu, nv, 2), DesignError);
}

TEST(ConformalMapping, GmshHexMeshOfACurvedPartGivesOnePartInsideIt) {
  // A quarter of a cylinder of radius 2 and height 1: transfinite, recombined, extruded.
  const std::string geometry =
      "R = 2; H = 1;\n"
      "Point(1) = {0,0,0}; Point(2) = {R,0,0}; Point(3) = {R*Cos(Pi/4),R*Sin(Pi/4),0};\n"
      "Point(4) = {0,R,0};\n"
      "Line(1) = {1,2}; Circle(2) = {2,1,3}; Circle(3) = {3,1,4}; Line(4) = {4,1};\n"
      "Curve Loop(1) = {1,2,3,4}; Plane Surface(1) = {1};\n"
      "Transfinite Curve{1,2,3,4} = 7; Transfinite Surface{1}; Recombine Surface{1};\n"
      "Extrude {0,0,H} { Surface{1}; Layers{4}; Recombine; }\n";
  // An empty path means that Gmsh failed, so the test ends here rather than reading a file that is
  // not there.
  const std::string path = HexMeshFiles::RunGmsh("quarter-cylinder", geometry, "msh41", "msh");
  ASSERT_FALSE(path.empty()) << "gmsh did not write the mesh";
  const HexMesh mesh = LatticeDesign::ReadHexMesh(path);
  // Seven points on a transfinite curve make six intervals: 6 x 6 quadrangles in 4 layers are 144
  // hexahedra.
  ASSERT_EQ(mesh.Hexahedra.size(), 6u * 6u * 4u);
  for (const char* name : {"bcc", "octet", "kelvin"}) {
    SCOPED_TRACE(name);
    const auto lattice = Map(UnitCell::BuiltIn(name), mesh);
    EXPECT_EQ(lattice->GetNbConnectedComponents(), 1);
    // 0.25 is the height of one extruded layer, 1 / 4.
    EXPECT_EQ(MergedAt(*lattice, 1e-9 * 0.25), 0u);
    for (const Point& p : NodePositions(*lattice)) {
      EXPECT_GE(p[0], -1e-12);
      EXPECT_GE(p[1], -1e-12);
      // Mesh nodes lie on the arc and cell edges are chords between them, so no lattice node may
      // pass radius 2 by more than rounding.
      EXPECT_LE(std::hypot(p[0], p[1]), 2.0 + 1e-12);
      EXPECT_GE(p[2], -1e-12);
      EXPECT_LE(p[2], 1.0 + 1e-12);
    }
  }
}

TEST(ConformalMapping, RadiiFollowTheHexahedronSizeOrTheGrade) {
  // Two separate cubes of edges 1 and 2: scaled radii double in the larger one.
  const HexMesh mesh = HexMeshMaps::Box({0.0, 0.0, 0.0}, {2.0, 1.0, 1.0}, 2, 1, 1);
  HexMesh cubes = HexMeshMaps::Box({0.0, 0.0, 0.0}, {1.0, 1.0, 1.0}, 1, 1, 1);
  HexMesh big = HexMeshMaps::Box({5.0, 0.0, 0.0}, {7.0, 2.0, 2.0}, 1, 1, 1);
  for (auto hex : big.Hexahedra) {
    for (auto& node : hex) {
      // The second cube's indices start again at 0, so they move up by the first cube's 8 nodes.
      // This has to happen before the nodes are appended below, because the shift reads the size
      // of the list.
      node += static_cast<std::uint32_t>(cubes.Nodes.size());
    }
    cubes.Hexahedra.push_back(hex);
    // Keeps the list of numbers in step with the list of hexahedra.
    cubes.HexahedronNumbers.push_back(2);
  }
  cubes.Nodes.insert(cubes.Nodes.end(), big.Nodes.begin(), big.Nodes.end());
  ConformSettings scaled;
  scaled.CornerRadius = scaled.InnerRadius = 0.1;
  // The radii become fractions of the cell's size: 0.1 gives 0.1 in the cube of edge 1 and 0.2 in
  // the cube of edge 2.
  scaled.ScaleWithCell = true;
  const auto lattice = Map(UnitCell::BuiltIn("bcc"), cubes, scaled);
  for (auto [e, end] = lattice->GetBeams(); e != end; ++e) {
    const auto [a, b] = lattice->GetNodes(*e);
    // The small cube ends at x = 1 and the large one starts at x = 5, so x = 4 tells them apart.
    // One end is enough, as no beam joins the two.
    const double expected = (*lattice)[a].X > 4.0 ? 0.2 : 0.1;
    EXPECT_NEAR((*lattice)[*e].StartRadius, expected, 1e-12);
    EXPECT_NEAR((*lattice)[*e].EndRadius, expected, 1e-12);
    (void)b;
  }
  ConformSettings graded;
  // The function is asked at each beam end's own position: a beam from x = 0 to the body centre at
  // x = 0.5 runs from 0.05 to 0.055.
  graded.NodeRadius = [](double x, double, double) { return 0.05 + 0.01 * x; };
  const auto gradedLattice = Map(UnitCell::BuiltIn("bcc"), mesh, graded);
  for (auto [e, end] = gradedLattice->GetBeams(); e != end; ++e) {
    const auto [a, b] = gradedLattice->GetNodes(*e);
    EXPECT_DOUBLE_EQ((*gradedLattice)[*e].StartRadius, 0.05 + 0.01 * (*gradedLattice)[a].X);
    EXPECT_DOUBLE_EQ((*gradedLattice)[*e].EndRadius, 0.05 + 0.01 * (*gradedLattice)[b].X);
  }
}

TEST(ConformalMapping, BadHexahedraAreNamed) {
  const UnitCell cell = UnitCell::BuiltIn("bcc");
  // Returns text even when nothing is thrown, so that a bad mesh which gets accepted shows up as a
  // failed comparison with a readable message.
  const auto errorOf = [&cell](const HexMesh& mesh) {
    try {
      Map(cell, mesh);
    } catch (const DesignError& error) {
      return std::string(error.what());
    }
    return std::string("(accepted)");
  };
  HexMesh box = HexMeshMaps::Box({0.0, 0.0, 0.0}, {2.0, 1.0, 1.0}, 2, 1, 1);
  // Numbers that differ from the indices 0 and 1 show that messages use the element numbers of the
  // mesh and not positions in the list.
  box.HexahedronNumbers = {11, 12};
  HexMesh inverted = box;
  // Swapping corners 1 and 3 below and 5 and 7 above mirrors the numbering while the shape stays a
  // perfect cube, so orientation is the one fault.
  std::swap(inverted.Hexahedra[1][1], inverted.Hexahedra[1][3]);
  std::swap(inverted.Hexahedra[1][5], inverted.Hexahedra[1][7]);
  HexMesh collapsed = box;
  // Corner 6 of the second cell lies on the far end of the box and belongs to that cell alone, so
  // element 11 stays valid and 12 must be named.
  collapsed.Nodes[collapsed.Hexahedra[1][6]] = collapsed.Nodes[collapsed.Hexahedra[1][7]];
  HexMesh folded = box;
  // Moves the corner from x = 1 to behind the cell's own opposite face at x = 0. The node is
  // shared with element 12 too, but the message must name 11, the first.
  folded.Nodes[folded.Hexahedra[0][6]][0] = -1.5;
  HexMesh flat = box;
  for (auto& p : flat.Nodes) {
    p[2] = 0.0;
  }
  const struct {
    const char* Name;
    HexMesh Mesh;
    std::string Expected;
  } cases[] = {
      {"left-handed corners", inverted, "element 12 is inverted"},
      {"two corners at one point", collapsed, "element 12 is degenerate or folded"},
      {"a corner pulled through", folded, "element 11 is degenerate or folded"},
      {"flat", flat, "element 11 is degenerate or folded"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string error = errorOf(c.Mesh);
    // Finding the text at position 0 makes this a test of the prefix; the rest of the message may
    // vary.
    EXPECT_EQ(error.rfind(c.Expected, 0), 0u) << error;
  }
  ConformSettings badRadius;
  // The mesh is the valid box, so the error must come from the negative radius.
  badRadius.CornerRadius = -1.0;
  LatticeProgress::Interrupter progress;
  EXPECT_THROW(MapConformal(cell, box, badRadius, progress), DesignError);
}

TEST(ConformalMapping, StopsWhenAskedAndLeavesNothing) {
  struct Stopper : LatticeProgress::Interrupter {
    int Starts = 0;
    int Ends = 0;
    void start(const char*) override { ++Starts; }
    void end() override { ++Ends; }
    // Says yes at the first check that reports a percentage of zero or more; a check with a
    // negative percentage does not stop the work.
    bool wasInterrupted(int percent) override { return percent >= 0; }
  } stopper;
  const HexMesh box = HexMeshMaps::Box({0.0, 0.0, 0.0}, {1.0, 1.0, 1.0}, 4, 4, 4);
  EXPECT_THROW(MapConformal(UnitCell::BuiltIn("bcc"), box, {}, stopper),
               LatticeProgress::Interrupted);
  EXPECT_EQ(stopper.Starts, 1);
  // The end must be reported even though an exception leaves the function, or a progress display
  // would stay open.
  EXPECT_EQ(stopper.Ends, 1);
}
