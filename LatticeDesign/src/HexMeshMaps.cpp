/*
 * Builds structured hexahedral meshes for cylinders, sphere shells, boxes and the space between
 * two surfaces or point grids. Each builder checks its arguments, places the nodes and then lists
 * the cells by node index. The hollow cylinder, the slabs and the box share Grid, so their nodes
 * must lie where Grid::Node expects them; the solid cylinder and the sphere shell do their own
 * numbering. Cells list one quad's four corners in turn and then the opposite quad's in the same
 * turn, and are numbered from 1. The last step towards an outer limit takes the given value
 * itself, so rounding cannot shift the boundary.
 */
#include "HexMeshMaps.h"

#include "DesignError.h"
#include "FieldExpression.h"
#include "MathConstants.h"

#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <tuple>

namespace LatticeDesign {
namespace HexMeshMaps {

namespace {

// 2^31 - 2, so the node indices of a mesh within the limit fit the 32-bit corner entries.
constexpr std::uint64_t NodeLimit = 2147483646u;

void CheckCounts(std::uint64_t nodes, std::uint64_t hexahedra) {
  if (nodes > NodeLimit || hexahedra > NodeLimit) {
    throw DesignError("the mesh would need " + std::to_string(nodes) + " nodes and " +
                      std::to_string(hexahedra) + " hexahedra, more than a lattice numbers");
  }
}

// A count of 0 would leave no cells in that direction.
void CheckPositive(std::uint32_t count, const char* what) {
  if (count < 1) {
    throw DesignError(std::string(what) + " must be at least 1");
  }
}

void CheckRadii(double inner, double outer) {
  // The comparisons are negated so that NaN, for which every comparison is false, is refused too.
  if (!(inner > 0.0) || !(outer > inner) || !std::isfinite(outer)) {
    std::ostringstream text;
    text << "the radii must be 0 < inner < outer, both finite, not " << inner << " and " << outer;
    throw DesignError(text.str());
  }
}

// A structured grid of (ni + 1) x (nj + 1) x (nk + 1) node slots, wrapping in j when asked.
struct Grid {
  // Cell counts, not node counts; 64 bits wide so that their products are not formed in 32 bits.
  std::uint64_t Ni, Nj, Nk;
  bool WrapJ;
  // i runs fastest, then j, then k. With Ni = 2, Nj = 4 and wrapping, node (1, 4, 1) is 1 + 3 * (0
  // + 4 * 1) = 13, the same as (1, 0, 1), which closes the seam. Without wrapping j has 5 slots
  // and it is 1 + 3 * (4 + 5 * 1) = 28.
  std::uint32_t Node(std::uint64_t i, std::uint64_t j, std::uint64_t k) const {
    const std::uint64_t slotsJ = WrapJ ? Nj : Nj + 1;
    return static_cast<std::uint32_t>(i + (Ni + 1) * ((WrapJ ? j % Nj : j) + slotsJ * k));
  }
  void AddHexahedra(HexMesh& mesh) const {
    mesh.Hexahedra.reserve(Ni * Nj * Nk);
    for (std::uint64_t k = 0; k < Nk; ++k) {
      for (std::uint64_t j = 0; j < Nj; ++j) {
        for (std::uint64_t i = 0; i < Ni; ++i) {
          mesh.Hexahedra.push_back({Node(i, j, k), Node(i + 1, j, k), Node(i + 1, j + 1, k),
                                    Node(i, j + 1, k), Node(i, j, k + 1), Node(i + 1, j, k + 1),
                                    Node(i + 1, j + 1, k + 1), Node(i, j + 1, k + 1)});
          // Taken after the push, so the first cell gets number 1.
          mesh.HexahedronNumbers.push_back(mesh.Hexahedra.size());
        }
      }
    }
  }
};

} // namespace

namespace {

// The solid cylinder as an O-grid: a square core of m x m cells (m = around / 4, half-side 0.4
// of the radius) and a ring of radial x around cells from the core's border to the circle, the
// ring's inner nodes being the core's border nodes.
HexMesh SolidCylinder(double radius, double height, std::uint32_t radial, std::uint32_t around,
                      std::uint32_t axial) {
  // The first test is needed for 0, which passes the remainder test and would make m zero.
  if (around < 4 || around % 4 != 0) {
    throw DesignError("a solid cylinder (inner radius 0) takes a multiple of 4 cells around, "
                      "not " +
                      std::to_string(around));
  }
  const std::uint64_t m = around / 4;
  const std::uint64_t core = (m + 1) * (m + 1);
  // Nodes in one level: the core's first, then radial rings of around nodes. For around = 8 and
  // radial = 2, m is 2, the core has 9 nodes and a level 9 + 16 = 25, with 4 + 16 = 20 cells per
  // layer. The ring's inner nodes are not counted again, as they belong to the core.
  const std::uint64_t level = core + static_cast<std::uint64_t>(radial) * around;
  CheckCounts(level * (axial + 1), (m * m + static_cast<std::uint64_t>(radial) * around) * axial);
  // The core's corners lie at 0.4 * sqrt(2), about 0.57 of the radius, so they stay well inside
  // the circle.
  const double a = 0.4 * radius;
  // Border index j (counter-clockwise from the corner at (a, a)) to core grid (p, q).
  const auto border = [m](std::uint64_t j) -> std::array<std::uint64_t, 2> {
    // Each side owns the corner it starts from, so the 4 * m indices meet each border node once.
    // For m = 2, j = 0 to 7 gives (2,2), (1,2), (0,2), (0,1), (0,0), (1,0), (2,0), (2,1).
    const std::uint64_t side = j / m;
    const std::uint64_t k = j % m;
    switch (side) {
    case 0:
      return {m - k, m};
    case 1:
      return {0, m - k};
    case 2:
      return {k, 0};
    default:
      return {m, k};
    }
  };
  const auto node = [&](std::uint64_t k, std::uint64_t p, std::uint64_t q) {
    return static_cast<std::uint32_t>(k * level + p + (m + 1) * q);
  };
  // Ring node at radial step i (1..radial) and border index j, wrapping; step 0 is the core's.
  const auto ringNode = [&](std::uint64_t k, std::uint64_t i, std::uint64_t j) {
    // Lets the cell loop pass j + 1 = around for the last cell, which then closes onto the first
    // column.
    j %= around;
    if (i == 0) {
      const auto pq = border(j);
      return node(k, pq[0], pq[1]);
    }
    // i - 1 because step 0 has no nodes of its own. With around = 8 and radial = 2, node (k = 1, i
    // = 2, j = 3) is 25 + 9 + 8 + 3 = 45.
    return static_cast<std::uint32_t>(k * level + core + (i - 1) * around + j);
  };
  HexMesh mesh;
  // Sized in full at once: nodes are written by index, and the reference to an inner node taken
  // below must stay valid while ring nodes are stored.
  mesh.Nodes.resize(level * (axial + 1));
  for (std::uint64_t k = 0; k <= axial; ++k) {
    const double z = k == axial ? height : height * static_cast<double>(k) / axial;
    // The core of a level has to be placed before its ring, which reads the border nodes as its
    // starting points.
    for (std::uint64_t q = 0; q <= m; ++q) {
      for (std::uint64_t p = 0; p <= m; ++p) {
        mesh.Nodes[node(k, p, q)] = {-a + 2.0 * a * static_cast<double>(p) / static_cast<double>(m),
                                     -a + 2.0 * a * static_cast<double>(q) / static_cast<double>(m),
                                     z};
      }
    }
    for (std::uint64_t j = 0; j < around; ++j) {
      const HexMesh::Point& inner = mesh.Nodes[ringNode(k, 0, j)];
      // Starts at 45 degrees because border index 0 is the corner (a, a). Each further m steps
      // turn by 90 degrees and reach the next corner, so core corners and circle points stay lined
      // up.
      const double theta = Pi / 4.0 + 2.0 * Pi * static_cast<double>(j) / around;
      const HexMesh::Point outer{radius * std::cos(theta), radius * std::sin(theta), z};
      for (std::uint64_t i = 1; i <= radial; ++i) {
        // Straight line from the border node to the circle: with radial = 2, step 1 lies halfway.
        const double t = static_cast<double>(i) / radial;
        mesh.Nodes[ringNode(k, i, j)] =
            i == radial ? outer
                        : HexMesh::Point{inner[0] + t * (outer[0] - inner[0]),
                                         inner[1] + t * (outer[1] - inner[1]), z};
      }
    }
  }
  for (std::uint64_t k = 0; k < axial; ++k) {
    for (std::uint64_t q = 0; q < m; ++q) {
      for (std::uint64_t p = 0; p < m; ++p) {
        mesh.Hexahedra.push_back({node(k, p, q), node(k, p + 1, q), node(k, p + 1, q + 1),
                                  node(k, p, q + 1), node(k + 1, p, q), node(k + 1, p + 1, q),
                                  node(k + 1, p + 1, q + 1), node(k + 1, p, q + 1)});
        mesh.HexahedronNumbers.push_back(mesh.Hexahedra.size());
      }
    }
    // Ring cells follow the core cells of the same layer. Going outwards, then counter-clockwise,
    // then up gives them the same corner turn as the core's p, q, k.
    for (std::uint64_t j = 0; j < around; ++j) {
      for (std::uint64_t i = 0; i < radial; ++i) {
        mesh.Hexahedra.push_back({ringNode(k, i, j), ringNode(k, i + 1, j),
                                  ringNode(k, i + 1, j + 1), ringNode(k, i, j + 1),
                                  ringNode(k + 1, i, j), ringNode(k + 1, i + 1, j),
                                  ringNode(k + 1, i + 1, j + 1), ringNode(k + 1, i, j + 1)});
        mesh.HexahedronNumbers.push_back(mesh.Hexahedra.size());
      }
    }
  }
  return mesh;
}

} // namespace

HexMesh Cylinder(double innerRadius, double outerRadius, double height, std::uint32_t radial,
                 std::uint32_t around, std::uint32_t axial) {
  // An inner radius of exactly 0 needs the O-grid, since a polar grid would collapse its innermost
  // cells onto the axis. An invalid outer radius falls through to CheckRadii, which reports it.
  if (innerRadius == 0.0 && outerRadius > 0.0 && std::isfinite(outerRadius)) {
    if (!(height > 0.0) || !std::isfinite(height)) {
      throw DesignError("the cylinder's height must be a positive finite number");
    }
    CheckPositive(radial, "the radial cell count");
    CheckPositive(axial, "the axial cell count");
    return SolidCylinder(outerRadius, height, radial, around, axial);
  }
  CheckRadii(innerRadius, outerRadius);
  if (!(height > 0.0) || !std::isfinite(height)) {
    throw DesignError("the cylinder's height must be a positive finite number");
  }
  CheckPositive(radial, "the radial cell count");
  CheckPositive(axial, "the axial cell count");
  // With only two cells around, both would be flat, their nodes lying at opposite angles.
  if (around < 3) {
    throw DesignError("the cells around the cylinder must be at least 3");
  }
  const Grid grid{radial, around, axial, true};
  // grid.Nj without + 1, because the wrapped grid stores the seam's nodes once.
  CheckCounts((grid.Ni + 1) * grid.Nj * (grid.Nk + 1), grid.Ni * grid.Nj * grid.Nk);
  HexMesh mesh;
  mesh.Nodes.reserve((grid.Ni + 1) * grid.Nj * (grid.Nk + 1));
  // Nodes are appended, so the loops must nest as k, j, i to match Grid::Node, and j must stop
  // before around.
  for (std::uint64_t k = 0; k <= axial; ++k) {
    for (std::uint64_t j = 0; j < around; ++j) {
      const double theta = 2.0 * Pi * static_cast<double>(j) / around;
      for (std::uint64_t i = 0; i <= radial; ++i) {
        const double r = i == radial ? outerRadius
                                     : innerRadius + (outerRadius - innerRadius) *
                                                         static_cast<double>(i) / radial;
        mesh.Nodes.push_back({r * std::cos(theta), r * std::sin(theta),
                              k == axial ? height : height * static_cast<double>(k) / axial});
      }
    }
  }
  grid.AddHexahedra(mesh);
  return mesh;
}

// Projects the six faces of a cube divided into n x n cells each onto the unit sphere, then
// repeats those directions at radial + 1 radii and joins neighbouring layers into cells. This
// leaves no poles where cells would collapse.
HexMesh SphereShell(double innerRadius, double outerRadius, std::uint32_t perPatch,
                    std::uint32_t radial) {
  CheckRadii(innerRadius, outerRadius);
  CheckPositive(perPatch, "the cells along a patch");
  CheckPositive(radial, "the cells through the shell");
  const std::uint64_t n = perPatch;
  // Points on the cube's surface with shared edges and corners counted once: for n = 2 that is 26,
  // the 27 lattice points less the one inside.
  const std::uint64_t surface = 6 * n * n + 2;
  CheckCounts(surface * (radial + 1), 6 * n * n * radial);
  HexMesh mesh;
  // Surface points of the cube [0, n]^3 by their integer coordinates, each once.
  std::map<std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>, std::uint32_t> surfaceIndex;
  // Unit vectors; surfaceIndex holds positions in this list.
  std::vector<HexMesh::Point> directions;
  const auto pointOf = [&](std::uint64_t i, std::uint64_t j, std::uint64_t k) {
    // A point on an edge or corner is asked for by several patches and gets the same index each
    // time, which joins the patches without duplicate nodes. The size is read before the push
    // below, so it is the new entry's index.
    const auto entered = surfaceIndex.emplace(std::make_tuple(i, j, k),
                                              static_cast<std::uint32_t>(directions.size()));
    if (entered.second) {
      // Equal angles on each patch: tan of the cube coordinate's angle.
      const auto warp = [n](std::uint64_t c) {
        // Maps 0..n to angles from -45 to 45 degrees. For n = 4, c = 3 is 22.5 degrees and gives
        // 0.414, where an even split of the cube's face would give 0.5 and crowd the cells near
        // the edges.
        return std::tan(Pi / 4.0 * (2.0 * static_cast<double>(c) / static_cast<double>(n) - 1.0));
      };
      const double x = warp(i);
      const double y = warp(j);
      const double z = warp(k);
      const double length = std::sqrt(x * x + y * y + z * z);
      directions.push_back({x / length, y / length, z / length});
    }
    return entered.first->second;
  };
  // Each patch: the fixed axis and its value, and the axes of a and b with a x b outwards.
  struct Patch {
    int Fixed;
    std::uint64_t Value;
    int A;
    int B;
  };
  // On the faces with value 0 the two axes are swapped against the opposite face: {0, 0, 2, 1} has
  // z x y = -x, which points outwards at i = 0. Without the swap those cells would be turned
  // inside out.
  const Patch patches[6] = {{0, n, 1, 2}, {0, 0, 2, 1}, {1, n, 2, 0},
                            {1, 0, 0, 2}, {2, n, 0, 1}, {2, 0, 1, 0}};
  std::vector<std::array<std::uint32_t, 4>> quads;
  quads.reserve(6 * n * n);
  for (const Patch& patch : patches) {
    for (std::uint64_t b = 0; b < n; ++b) {
      for (std::uint64_t a = 0; a < n; ++a) {
        std::array<std::uint32_t, 4> quad{};
        // The quad's corners in turning order, not row by row, as the cells need them.
        const std::uint64_t offsets[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int c = 0; c < 4; ++c) {
          std::uint64_t at[3] = {0, 0, 0};
          at[patch.Fixed] = patch.Value;
          at[patch.A] = a + offsets[c][0];
          at[patch.B] = b + offsets[c][1];
          quad[static_cast<std::size_t>(c)] = pointOf(at[0], at[1], at[2]);
        }
        quads.push_back(quad);
      }
    }
  }
  const std::uint64_t points = directions.size();
  mesh.Nodes.reserve(points * (radial + 1));
  // Each layer repeats all directions in the same order, so direction d of layer l is node d +
  // points * l.
  for (std::uint64_t l = 0; l <= radial; ++l) {
    const double r =
        l == radial ? outerRadius
                    : innerRadius + (outerRadius - innerRadius) * static_cast<double>(l) / radial;
    for (const HexMesh::Point& direction : directions) {
      mesh.Nodes.push_back({r * direction[0], r * direction[1], r * direction[2]});
    }
  }
  mesh.Hexahedra.reserve(quads.size() * radial);
  for (std::uint64_t l = 0; l < radial; ++l) {
    for (const auto& quad : quads) {
      HexMesh::Hexahedron hex{};
      for (std::size_t c = 0; c < 4; ++c) {
        // With 26 points, quad corner 5 in layer 1 becomes node 31 at the inner side and 57 at the
        // outer one.
        hex[c] = static_cast<std::uint32_t>(quad[c] + points * l);
        hex[c + 4] = static_cast<std::uint32_t>(quad[c] + points * (l + 1));
      }
      mesh.Hexahedra.push_back(hex);
      mesh.HexahedronNumbers.push_back(mesh.Hexahedra.size());
    }
  }
  return mesh;
}

HexMesh BetweenSurfaces(const std::string& lower, const std::string& upper, double x0, double x1,
                        double y0, double y1, std::uint32_t nx, std::uint32_t ny,
                        std::uint32_t nz) {
  const FieldExpression low(lower, "the lower surface");
  const FieldExpression high(upper, "the upper surface");
  if (low.UsesDistance() || high.UsesDistance()) {
    throw DesignError("the surfaces are expressions of x and y alone");
  }
  // Testing the differences catches infinite and NaN ends as well as finite ones too far apart to
  // subtract.
  if (!(x1 > x0) || !(y1 > y0) || !std::isfinite(x1 - x0) || !std::isfinite(y1 - y0)) {
    throw DesignError("the rectangle must have x0 < x1 and y0 < y1, all finite");
  }
  CheckPositive(nx, "the cells along x");
  CheckPositive(ny, "the cells along y");
  CheckPositive(nz, "the cells through the slab");
  const Grid grid{nx, ny, nz, false};
  CheckCounts((grid.Ni + 1) * (grid.Nj + 1) * (grid.Nk + 1), grid.Ni * grid.Nj * grid.Nk);
  HexMesh mesh;
  // Sized rather than reserved: the loops finish one column over k at a time, while Grid::Node
  // runs i fastest, so nodes are not stored in sequence.
  mesh.Nodes.resize((grid.Ni + 1) * (grid.Nj + 1) * (grid.Nk + 1));
  for (std::uint64_t j = 0; j <= ny; ++j) {
    const double y = j == ny ? y1 : y0 + (y1 - y0) * static_cast<double>(j) / ny;
    for (std::uint64_t i = 0; i <= nx; ++i) {
      const double x = i == nx ? x1 : x0 + (x1 - x0) * static_cast<double>(i) / nx;
      const double z0 = low.Evaluate(x, y, 0.0);
      const double z1 = high.Evaluate(x, y, 0.0);
      // Tested for each column before its nodes are placed; the negated comparison also refuses
      // NaN heights.
      if (!(z1 > z0) || !std::isfinite(z0) || !std::isfinite(z1)) {
        std::ostringstream text;
        text << "the upper surface (z = " << z1 << ") is not above the lower one (z = " << z0
             << ") at (" << x << ", " << y << ")";
        throw DesignError(text.str());
      }
      // Splits the column evenly, whatever its height: from z0 = 0 to z1 = 3 with nz = 3 the nodes
      // lie at 0, 1, 2 and 3.
      for (std::uint64_t k = 0; k <= nz; ++k) {
        mesh.Nodes[grid.Node(i, j, k)] = {
            x, y, k == nz ? z1 : z0 + (z1 - z0) * static_cast<double>(k) / nz};
      }
    }
  }
  grid.AddHexahedra(mesh);
  return mesh;
}

// Joins matching points of the two grids by straight lines split into equal layers. Cells run from
// lower to upper, so exchanging the grids reverses the corners' turn.
HexMesh BetweenGrids(const std::vector<HexMesh::Point>& lower,
                     const std::vector<HexMesh::Point>& upper, std::uint32_t nu, std::uint32_t nv,
                     std::uint32_t layers) {
  CheckPositive(nu, "the cells along u");
  CheckPositive(nv, "the cells along v");
  CheckPositive(layers, "the cells between the grids");
  const Grid grid{nu, nv, layers, false};
  const std::uint64_t points = (grid.Ni + 1) * (grid.Nj + 1);
  if (lower.size() != points || upper.size() != points) {
    throw DesignError("the grids must hold (nu + 1) x (nv + 1) = " + std::to_string(points) +
                      " points each, not " + std::to_string(lower.size()) + " and " +
                      std::to_string(upper.size()));
  }
  CheckCounts(points * (grid.Nk + 1), grid.Ni * grid.Nj * grid.Nk);
  HexMesh mesh;
  mesh.Nodes.resize(points * (grid.Nk + 1));
  for (std::uint64_t j = 0; j <= nv; ++j) {
    for (std::uint64_t i = 0; i <= nu; ++i) {
      // Both grids are read with u running fastest: for nu = 2, point (1, 1) is entry 1 + 3 * 1 =
      // 4.
      const HexMesh::Point& a = lower[i + (grid.Ni + 1) * j];
      const HexMesh::Point& b = upper[i + (grid.Ni + 1) * j];
      for (std::size_t axis = 0; axis < 3; ++axis) {
        if (!std::isfinite(a[axis]) || !std::isfinite(b[axis])) {
          throw DesignError("grid point (" + std::to_string(i) + ", " + std::to_string(j) +
                            ") has a coordinate that is not finite");
        }
      }
      for (std::uint64_t k = 0; k <= layers; ++k) {
        const double t = static_cast<double>(k) / layers;
        mesh.Nodes[grid.Node(i, j, k)] =
            k == layers ? b
                        : HexMesh::Point{a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]),
                                         a[2] + t * (b[2] - a[2])};
      }
    }
  }
  grid.AddHexahedra(mesh);
  return mesh;
}

HexMesh Box(const HexMesh::Point& low, const HexMesh::Point& high, std::uint32_t nx,
            std::uint32_t ny, std::uint32_t nz) {
  for (std::size_t axis = 0; axis < 3; ++axis) {
    // The difference is finite only if both ends are, so one test covers infinite, NaN and
    // overflowing extents.
    if (!(high[axis] > low[axis]) || !std::isfinite(high[axis] - low[axis])) {
      throw DesignError("the box must have low < high on every axis, all finite");
    }
  }
  CheckPositive(nx, "the cells along x");
  CheckPositive(ny, "the cells along y");
  CheckPositive(nz, "the cells along z");
  const Grid grid{nx, ny, nz, false};
  CheckCounts((grid.Ni + 1) * (grid.Nj + 1) * (grid.Nk + 1), grid.Ni * grid.Nj * grid.Nk);
  const std::uint32_t counts[3] = {nx, ny, nz};
  // Coordinate of grid plane i along an axis: from 0 to 10 in 4 cells, plane 1 lies at 2.5, and
  // plane 4 is the high end itself.
  const auto at = [&](std::size_t axis, std::uint64_t i) {
    return i == counts[axis]
               ? high[axis]
               : low[axis] + (high[axis] - low[axis]) * static_cast<double>(i) / counts[axis];
  };
  HexMesh mesh;
  mesh.Nodes.reserve((grid.Ni + 1) * (grid.Nj + 1) * (grid.Nk + 1));
  // Appended in Grid::Node's order, with k outermost and i innermost; another nesting would
  // connect the wrong nodes.
  for (std::uint64_t k = 0; k <= nz; ++k) {
    for (std::uint64_t j = 0; j <= ny; ++j) {
      for (std::uint64_t i = 0; i <= nx; ++i) {
        mesh.Nodes.push_back({at(0, i), at(1, j), at(2, k)});
      }
    }
  }
  grid.AddHexahedra(mesh);
  return mesh;
}

} // namespace HexMeshMaps
} // namespace LatticeDesign
