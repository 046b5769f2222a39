/*
 * Maps one unit cell into each hexahedron of a mesh and joins the copies into a single lattice.
 * The mesh and radii are checked first, then upper bounds on the ids are planned; the mapping
 * relies on both, since it indexes mesh nodes unchecked and packs cell positions into 12-bit
 * fields. Each cell node is placed by trilinear interpolation of the eight corners. It also gets a
 * key naming the mesh corner, edge, face or interior it lies on, and neighbouring hexahedra that
 * produce the same key share one node. Beams between nodes already joined are not added twice.
 */
#include "ConformalMapping.h"

#include "DesignError.h"
#include "LatticeNBModel.h"
#include "ProgressStage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <sstream>
#include <unordered_map>
#include <vector>

namespace LatticeDesign {

namespace {

using Point = HexMesh::Point;

constexpr std::uint64_t NodeLimit = 2147483646u;
constexpr std::uint64_t BeamLimit = 4294967295u;
// Bytes of one entry of the table of shared nodes (key, id and the hash table's own share).
constexpr std::uint64_t EntryBytes = 64;
// The relative volume below which a corner counts as degenerate.
constexpr double DegenerateVolume = 1e-9;

// The corner at (i, j, k) in {0, 1}^3 of the hexahedron's own coordinates.
constexpr std::uint32_t CornerAt[2][2][2] = {{{0, 4}, {3, 7}}, {{1, 5}, {2, 6}}};

Point Minus(const Point& a, const Point& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// The signed volume a . (b x c): positive when the three vectors are right-handed, so the unit
// axes in x, y, z order give 1.
double TripleProduct(const Point& a, const Point& b, const Point& c) {
  return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
         a[2] * (b[0] * c[1] - b[1] * c[0]);
}

// Exact at both ends and where both values are equal, so that a cell mapped into a hexahedron
// that is the unit cube lands exactly on the cell's own coordinates.
double Lerp(double a, double b, double t) {
  return a == b ? a : (1.0 - t) * a + t * b;
}

// Corners 0 to 3 run round the bottom face and 4 to 7 round the top, so u goes from 0 to 1 but
// from 3 to 2 on the opposite side. For example, (u, v, w) = (1, 0, 1) gives corner 5, in
// agreement with CornerAt.
Point Trilinear(const std::array<Point, 8>& c, double u, double v, double w) {
  Point p{};
  for (std::size_t axis = 0; axis < 3; ++axis) {
    const double bottom = Lerp(Lerp(c[0][axis], c[1][axis], u), Lerp(c[3][axis], c[2][axis], u), v);
    const double top = Lerp(Lerp(c[4][axis], c[5][axis], u), Lerp(c[7][axis], c[6][axis], u), v);
    p[axis] = Lerp(bottom, top, w);
  }
  return p;
}

// Indexes the mesh nodes without a range check, so CheckHexahedron must have tested the element's
// node numbers first.
std::array<Point, 8> CornersOf(const HexMesh& mesh, std::size_t h) {
  std::array<Point, 8> corners{};
  for (std::size_t c = 0; c < 8; ++c) {
    corners[c] = mesh.Nodes[mesh.Hexahedra[h][c]];
  }
  return corners;
}

// The volume the trilinear map gives its centre's neighbourhood: the Jacobian there.
double CentreJacobian(const std::array<Point, 8>& c) {
  // Each derivative is the mean of the four edges that run along its axis. A 2 x 3 x 4 box gives
  // vectors of those lengths and a Jacobian of 24.
  Point du{};
  Point dv{};
  Point dw{};
  for (std::size_t axis = 0; axis < 3; ++axis) {
    du[axis] = 0.25 * (c[1][axis] + c[2][axis] + c[5][axis] + c[6][axis] - c[0][axis] - c[3][axis] -
                       c[4][axis] - c[7][axis]);
    dv[axis] = 0.25 * (c[3][axis] + c[2][axis] + c[7][axis] + c[6][axis] - c[0][axis] - c[1][axis] -
                       c[4][axis] - c[5][axis]);
    dw[axis] = 0.25 * (c[4][axis] + c[5][axis] + c[6][axis] + c[7][axis] - c[0][axis] - c[1][axis] -
                       c[2][axis] - c[3][axis]);
  }
  return TripleProduct(du, dv, dw);
}

std::string ElementName(const HexMesh& mesh, std::size_t h) {
  // Without a number of its own, an element is named by its position counted from 1.
  return "element " +
         std::to_string(h < mesh.HexahedronNumbers.size() ? mesh.HexahedronNumbers[h] : h + 1);
}

// Tests the edges at all eight corners, because a folded hexahedron can have a positive volume at
// some corners and a negative one at others. Throws DesignError on a node out of range, an
// inverted element or a degenerate one.
void CheckHexahedron(const HexMesh& mesh, std::size_t h) {
  for (const std::uint32_t node : mesh.Hexahedra[h]) {
    if (node >= mesh.Nodes.size()) {
      throw DesignError(ElementName(mesh, h) + " names node " + std::to_string(node) +
                        ", which the mesh does not hold");
    }
  }
  const std::array<Point, 8> c = CornersOf(mesh, h);
  double longest = 0.0;
  for (std::size_t a = 0; a < 8; ++a) {
    for (std::size_t b = a + 1; b < 8; ++b) {
      const Point d = Minus(c[a], c[b]);
      longest = std::max(longest, std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
    }
  }
  // Scaling by the cube of the largest corner distance makes the test independent of the mesh's
  // units. A unit cube has a longest diagonal of about 1.732, hence a floor of about 5.2e-9
  // against corner volumes of 1.
  const double floor = DegenerateVolume * longest * longest * longest;
  int negative = 0;
  bool degenerate = !(longest > 0.0) || !std::isfinite(longest);
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 2; ++j) {
      for (int k = 0; k < 2; ++k) {
        const Point& at = c[CornerAt[i][j][k]];
        Point du = Minus(c[CornerAt[1 - i][j][k]], at);
        Point dv = Minus(c[CornerAt[i][1 - j][k]], at);
        Point dw = Minus(c[CornerAt[i][j][1 - k]], at);
        // Edges leave a corner towards its neighbours, so each index of 1 reverses one vector and
        // flips the product's sign. At (1, 0, 0) of a unit cube du is (-1, 0, 0) and the product
        // -1; the sign turns it into the volume 1.
        const double sign = (i == 0 ? 1.0 : -1.0) * (j == 0 ? 1.0 : -1.0) * (k == 0 ? 1.0 : -1.0);
        const double volume = sign * TripleProduct(du, dv, dw);
        if (volume < -floor) {
          ++negative;
        } else if (!(volume > floor)) {
          // Written as a negation so that a NaN volume lands here too. A NaN coordinate does not
          // show in the longest distance, because std::max keeps its first argument when the
          // comparison fails.
          degenerate = true;
        }
      }
    }
  }
  // All eight corners negative means a consistent but mirrored numbering, which gets its own
  // message; a mixture means that the element is folded.
  if (negative == 8) {
    throw DesignError(ElementName(mesh, h) + " is inverted: its corners are in left-handed order");
  }
  if (negative > 0 || degenerate) {
    throw DesignError(ElementName(mesh, h) +
                      " is degenerate or folded: a corner's edges do not span a positive volume");
  }
}

void CheckRadius(double radius, const char* what) {
  if (!(radius > 0.0) || !std::isfinite(radius)) {
    std::ostringstream text;
    text << what << " must be a positive finite number, not " << radius;
    throw DesignError(text.str());
  }
}

// Two nodes are the same only if all 128 bits agree, so a hash collision costs time but cannot
// merge different nodes.
struct EntityKey {
  std::uint64_t A = 0;
  std::uint64_t B = 0;
  bool operator==(const EntityKey& other) const { return A == other.A && B == other.B; }
};
struct EntityHash {
  std::size_t operator()(const EntityKey& key) const {
    std::uint64_t h = key.A * 0x9E3779B97F4A7C15ull;
    h ^= key.B + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h ^ (h >> 31));
  }
};

// The value equals the number of axes on which the node is free. It is part of the key, so equal
// numbers on different kinds of entity stay apart.
enum Kind : std::uint64_t { Corner = 0, Edge = 1, Face = 2, Interior = 3 };

EntityKey MakeKey(Kind kind, std::uint64_t n0, std::uint64_t n1, std::uint64_t n2, std::uint64_t s,
                  std::uint64_t t) {
  // A holds n0 in its low and n1 in its high 32 bits. B holds n2 in bits 0 to 31, s in 32 to 43, t
  // in 44 to 55 and the kind from bit 60. So s and t must stay below 4096, or they would spill
  // into the next field; PlanConformal ensures this by limiting the denominator.
  return {n0 | (n1 << 32), n2 | (s << 32) | (t << 44) | (static_cast<std::uint64_t>(kind) << 60)};
}

// The key of the mesh entity a cell node at position p (0 to d on each axis) of hexahedron h
// lies on, with its place on that entity in the entity's own frame.
EntityKey KeyOf(const HexMesh::Hexahedron& hex, std::size_t h, const std::array<std::int32_t, 3>& p,
                std::int32_t d) {
  int fixed = 0;
  int bit[3] = {0, 0, 0};
  for (int axis = 0; axis < 3; ++axis) {
    if (p[axis] == 0 || p[axis] == d) {
      ++fixed;
      bit[axis] = p[axis] == d ? 1 : 0;
    }
  }
  const auto on = [&p, d](int axis) { return p[axis] == 0 || p[axis] == d; };
  if (fixed == 3) {
    return MakeKey(Corner, hex[CornerAt[bit[0]][bit[1]][bit[2]]], 0, 0, 0, 0);
  }
  // Interior nodes are keyed by the hexahedron's index, split into two halves, and all three
  // coordinates, so no other hexahedron can share them.
  if (fixed == 0) {
    return MakeKey(Interior, h & 0xFFFFFFFFu, h >> 32, static_cast<std::uint64_t>(p[2]),
                   static_cast<std::uint64_t>(p[0]), static_cast<std::uint64_t>(p[1]));
  }
  if (fixed == 2) {
    const int free = !on(0) ? 0 : (!on(1) ? 1 : 2);
    int low[3] = {bit[0], bit[1], bit[2]};
    int high[3] = {bit[0], bit[1], bit[2]};
    low[free] = 0;
    high[free] = 1;
    const std::uint32_t a = hex[CornerAt[low[0]][low[1]][low[2]]];
    const std::uint32_t b = hex[CornerAt[high[0]][high[1]][high[2]]];
    const std::int32_t t = p[free];
    // The position is measured from the lower-numbered end, so hexahedra that run along the edge
    // in opposite directions agree. With d = 4, step 1 from node 9 towards node 5 becomes step 3
    // from node 5, the same key as step 3 in a neighbour going from 5 to 9.
    return a < b ? MakeKey(Edge, a, b, 0, static_cast<std::uint64_t>(t), 0)
                 : MakeKey(Edge, b, a, 0, static_cast<std::uint64_t>(d - t), 0);
  }
  // On a face: the two free axes s and t, the face's corners at (0|1, 0|1) along them.
  const int normal = on(0) ? 0 : (on(1) ? 1 : 2);
  const int sAxis = normal == 0 ? 1 : 0;
  const int tAxis = normal == 2 ? 1 : 2;
  std::uint32_t corner[2][2] = {};
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 2; ++j) {
      int at[3] = {bit[0], bit[1], bit[2]};
      at[sAxis] = i;
      at[tAxis] = j;
      corner[i][j] = hex[CornerAt[at[0]][at[1]][at[2]]];
    }
  }
  // Finds the face's lowest-numbered corner, which serves as the origin both neighbours agree on,
  // however each one orients the face.
  int oi = 0;
  int oj = 0;
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 2; ++j) {
      if (corner[i][j] < corner[oi][oj]) {
        oi = i;
        oj = j;
      }
    }
  }
  const std::int32_t s = oi == 0 ? p[sAxis] : d - p[sAxis];
  const std::int32_t t = oj == 0 ? p[tAxis] : d - p[tAxis];
  const std::uint32_t alongS = corner[1 - oi][oj];
  const std::uint32_t alongT = corner[oi][1 - oj];
  // Ordering the two directions by their corner numbers removes the last ambiguity. Take d = 4,
  // corners 7 at (0, 0), 3 at (1, 0), 9 at (0, 1) and 5 at (1, 1), and a node at (1, 2). The
  // origin is 3, s becomes 3 and t stays 2; since 5 < 7 the key names 3, 5, 7 with place (2, 3).
  return alongS < alongT ? MakeKey(Face, corner[oi][oj], alongS, alongT,
                                   static_cast<std::uint64_t>(s), static_cast<std::uint64_t>(t))
                         : MakeKey(Face, corner[oi][oj], alongT, alongS,
                                   static_cast<std::uint64_t>(t), static_cast<std::uint64_t>(s));
}

} // namespace

// Leaves the constant radii unchecked when NodeRadius is set, since they are not used then. An
// empty mesh is an error, not an empty lattice.
void CheckConformal(const HexMesh& mesh, const ConformSettings& settings) {
  if (!settings.NodeRadius) {
    CheckRadius(settings.CornerRadius, "the corner radius");
    CheckRadius(settings.InnerRadius, "the inner radius");
  }
  if (settings.MinRadius) {
    CheckRadius(*settings.MinRadius, "the minimum radius");
  }
  if (mesh.Hexahedra.empty()) {
    throw DesignError("the mesh holds no hexahedra");
  }
  for (std::size_t h = 0; h < mesh.Hexahedra.size(); ++h) {
    CheckHexahedron(mesh, h);
  }
}

ConformalEstimate PlanConformal(const UnitCell& cell, const HexMesh& mesh) {
  // Keeps every step from 0 to the denominator within the 12 bits that MakeKey gives it.
  if (cell.Denominator() >= 4096) {
    throw DesignError("cell " + cell.Name() +
                      "'s node positions are finer than 1/4096 of the "
                      "cell, more than conformal mapping numbers");
  }
  ConformalEstimate estimate;
  const std::uint64_t hexahedra = mesh.Hexahedra.size();
  std::uint64_t inner = 0;
  for (std::uint32_t n = 0; n < cell.Nodes().size(); ++n) {
    inner += cell.IsCorner(n) ? 0 : 1;
  }
  // Takes the smaller of two upper bounds: corner nodes shared through the mesh, or nothing shared
  // at all. For a cell of 8 corners and a centre in 1000 hexahedra with 1331 mesh nodes, these are
  // 2331 and 9000. Sharing on edges and faces is not deducted, nor are shared beams, so a mapping
  // can be refused although its final counts would fit.
  estimate.Nodes = std::min<std::uint64_t>(mesh.Nodes.size() + hexahedra * inner,
                                           hexahedra * cell.Nodes().size());
  estimate.Beams = hexahedra * cell.Beams().size();
  if (estimate.Nodes > NodeLimit || estimate.Beams > BeamLimit) {
    throw DesignError("mapping cell " + cell.Name() + " into " + std::to_string(hexahedra) +
                      " hexahedra may need more node or beam ids than a lattice holds");
  }
  // The model's own records (LatticeMemory's BytesPerNode and BytesPerBeam) and the table of shared
  // nodes.
  estimate.Bytes = estimate.Nodes * (96 + EntryBytes) + estimate.Beams * 200;
  return estimate;
}

std::unique_ptr<LatticeNBModel> MapConformal(const UnitCell& cell, const HexMesh& mesh,
                                             const ConformSettings& settings,
                                             LatticeProgress::Interrupter& progress) {
  CheckConformal(mesh, settings);
  const ConformalEstimate estimate = PlanConformal(cell, mesh);
  const LatticeProgress::ProgressStage stage(progress, "mapping cells into hexahedra");
  const std::int32_t d = cell.Denominator();
  auto lattice = std::make_unique<LatticeNBModel>();
  std::unordered_map<EntityKey, std::uint32_t, EntityHash> shared;
  // Reserving for the upper bound spares the table from rehashing while it grows.
  shared.reserve(static_cast<std::size_t>(estimate.Nodes));
  std::vector<std::uint32_t> ids(cell.Nodes().size());
  std::vector<Point> positions(cell.Nodes().size());
  std::uint32_t nextNode = 0;
  std::uint32_t nextBeam = 0;
  const std::size_t count = mesh.Hexahedra.size();
  for (std::size_t h = 0; h < count; ++h) {
    if ((h & 255u) == 0) {
      progress.checkSteps(h, count);
    }
    const std::array<Point, 8> corners = CornersOf(mesh, h);
    // The cube root turns a volume into an equivalent edge length: a cube of edge 2 has a Jacobian
    // of 8, so a radius of 0.1 becomes 0.2. Radii from NodeRadius are not scaled.
    const double scale = settings.ScaleWithCell ? std::cbrt(CentreJacobian(corners)) : 1.0;
    for (std::size_t n = 0; n < cell.Nodes().size(); ++n) {
      const auto& position = cell.Nodes()[n].Position;
      positions[n] =
          Trilinear(corners, static_cast<double>(position[0]) / d,
                    static_cast<double>(position[1]) / d, static_cast<double>(position[2]) / d);
      // The next free id is only offered: it is stored, and the counter advanced, when the key is
      // new. Ids therefore run from 0 without gaps.
      const auto entered = shared.emplace(KeyOf(mesh.Hexahedra[h], h, position, d), nextNode);
      if (entered.second) {
        lattice->AddNode(positions[n][0], positions[n][1], positions[n][2], nextNode);
        ++nextNode;
      } else {
        // The node exists: its ends here sit where it was first placed.
        const auto& node = (*lattice)[lattice->GetNodeFromId(entered.first->second)];
        // Interpolating from another hexahedron can differ in the last digits. Taking the stored
        // position makes NodeRadius see the same point whichever hexahedron asks.
        positions[n] = {node.X, node.Y, node.Z};
      }
      ids[n] = entered.first->second;
    }
    const auto radiusAt = [&](std::uint32_t n) {
      if (settings.NodeRadius) {
        const double radius =
            settings.NodeRadius(positions[n][0], positions[n][1], positions[n][2]);
        if (!(radius > 0.0) || !std::isfinite(radius)) {
          std::ostringstream text;
          text << "the radius at (" << positions[n][0] << ", " << positions[n][1] << ", "
               << positions[n][2] << ") is " << radius << ", not a positive finite number";
          throw DesignError(text.str());
        }
        return radius;
      }
      const auto& node = cell.Nodes()[n];
      // A radius given on the cell's node wins over the corner and inner settings.
      const double base = node.Radius
                              ? *node.Radius
                              : (cell.IsCorner(n) ? settings.CornerRadius : settings.InnerRadius);
      return base * scale;
    };
    for (const UnitCell::Beam& beam : cell.Beams()) {
      // A beam on a face or an edge the hexahedron shares may be there already.
      if (!lattice->GetBeamFromNodeIds(ids[beam.Start], ids[beam.End]).second) {
        // The first hexahedron to add a shared beam decides its radii. With ScaleWithCell and
        // neighbours of unequal size, the result thus depends on the order of the hexahedra in the
        // mesh.
        lattice->AddBeam(ids[beam.Start], ids[beam.End], nextBeam++, radiusAt(beam.Start),
                         radiusAt(beam.End));
      }
    }
  }
  // The loop reports only at multiples of 256 and before the work on that hexahedron, so the
  // completed count is reported here.
  progress.checkSteps(count, count);
  if (settings.MinRadius) {
    lattice->SetMinRadius(*settings.MinRadius);
  }
  return lattice;
}

} // namespace LatticeDesign
