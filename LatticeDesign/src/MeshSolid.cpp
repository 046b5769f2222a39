#include "MeshSolid.h"

#include "DesignError.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <sstream>

namespace LatticeDesign {

namespace {

using Point = MeshSolid::Point;

constexpr std::uint32_t LeafSize = 4;

Point Minus(const Point& a, const Point& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Point Cross(const Point& a, const Point& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const Point& a, const Point& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
double SquaredLength(const Point& a) {
  return Dot(a, a);
}

struct Corners {
  Point A;
  Point B;
  Point C;
};

struct BoxNode {
  Point Low;
  Point High;
  // A leaf holds Count triangles from First; an inner node (Count 0) has its children at
  // First and First + 1.
  std::uint32_t First = 0;
  std::uint32_t Count = 0;
};

double SquaredDistanceToBox(const Point& point, const BoxNode& box) {
  double sum = 0.0;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    const double below = box.Low[axis] - point[axis];
    const double above = point[axis] - box.High[axis];
    const double outside = std::max(0.0, std::max(below, above));
    sum += outside * outside;
  }
  return sum;
}

// The closest point of a triangle (Ericson, Real-Time Collision Detection, 5.1.5).
Point ClosestOnTriangle(const Point& p, const Corners& t) {
  const Point ab = Minus(t.B, t.A);
  const Point ac = Minus(t.C, t.A);
  const Point ap = Minus(p, t.A);
  const double d1 = Dot(ab, ap);
  const double d2 = Dot(ac, ap);
  if (d1 <= 0.0 && d2 <= 0.0) {
    return t.A;
  }
  const Point bp = Minus(p, t.B);
  const double d3 = Dot(ab, bp);
  const double d4 = Dot(ac, bp);
  if (d3 >= 0.0 && d4 <= d3) {
    return t.B;
  }
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0) {
    const double v = d1 / (d1 - d3);
    return {t.A[0] + v * ab[0], t.A[1] + v * ab[1], t.A[2] + v * ab[2]};
  }
  const Point cp = Minus(p, t.C);
  const double d5 = Dot(ab, cp);
  const double d6 = Dot(ac, cp);
  if (d6 >= 0.0 && d5 <= d6) {
    return t.C;
  }
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0) {
    const double w = d2 / (d2 - d6);
    return {t.A[0] + w * ac[0], t.A[1] + w * ac[1], t.A[2] + w * ac[2]};
  }
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0.0 && (d4 - d3) >= 0.0 && (d5 - d6) >= 0.0) {
    const double w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
    return {t.B[0] + w * (t.C[0] - t.B[0]), t.B[1] + w * (t.C[1] - t.B[1]),
            t.B[2] + w * (t.C[2] - t.B[2])};
  }
  const double denominator = 1.0 / (va + vb + vc);
  const double v = vb * denominator;
  const double w = vc * denominator;
  return {t.A[0] + ab[0] * v + ac[0] * w, t.A[1] + ab[1] * v + ac[1] * w,
          t.A[2] + ab[2] * v + ac[2] * w};
}

// Where a line origin + t direction meets a triangle (Moller and Trumbore). margin widens the
// triangle by that fraction of its barycentric range, so that a line through an edge is caught
// by both triangles that share it. sign is +1 where the line leaves through the triangle's front
// (the side its corners turn anticlockwise about), -1 where it enters.
enum class Hit { None, Clear, Doubtful };

Hit Intersect(const Point& origin, const Point& direction, const Corners& t, double margin,
              double& parameter, int& sign) {
  const Point e1 = Minus(t.B, t.A);
  const Point e2 = Minus(t.C, t.A);
  const Point p = Cross(direction, e2);
  const double determinant = Dot(e1, p);
  const double scale = std::sqrt(SquaredLength(e1) * SquaredLength(e2) * SquaredLength(direction));
  if (std::fabs(determinant) <= 1e-12 * scale) {
    return Hit::None; // parallel to the triangle's plane
  }
  const double inverse = 1.0 / determinant;
  sign = determinant < 0.0 ? 1 : -1;
  const Point s = Minus(origin, t.A);
  const double u = Dot(s, p) * inverse;
  if (u < -margin || u > 1.0 + margin) {
    return Hit::None;
  }
  const Point q = Cross(s, e1);
  const double v = Dot(direction, q) * inverse;
  if (v < -margin || u + v > 1.0 + margin) {
    return Hit::None;
  }
  parameter = Dot(e2, q) * inverse;
  const double w = 1.0 - u - v;
  const bool nearEdge = u < margin || v < margin || w < margin;
  const bool grazing = std::fabs(determinant) <= 1e-6 * scale;
  return nearEdge || grazing ? Hit::Doubtful : Hit::Clear;
}

// Narrows [low, high] to the t at which the line origin + t direction lies in the box; false
// when none does.
bool Clip(const Point& origin, const Point& inverseDirection, const BoxNode& box, double& low,
          double& high) {
  for (std::size_t axis = 0; axis < 3; ++axis) {
    double near = (box.Low[axis] - origin[axis]) * inverseDirection[axis];
    double far = (box.High[axis] - origin[axis]) * inverseDirection[axis];
    if (std::isnan(near) || std::isnan(far)) {
      // The line runs in the slab's plane: inside it or not, whatever t.
      if (origin[axis] < box.Low[axis] || origin[axis] > box.High[axis]) {
        return false;
      }
      continue;
    }
    if (near > far) {
      std::swap(near, far);
    }
    low = std::max(low, near);
    high = std::min(high, far);
    if (low > high) {
      return false;
    }
  }
  return true;
}

// Whether the line origin + t direction meets the box for some t in [low, high].
bool LineMeetsBox(const Point& origin, const Point& inverseDirection, const BoxNode& box,
                  double low, double high) {
  return Clip(origin, inverseDirection, box, low, high);
}

Point Inverse(const Point& direction) {
  Point inverse{};
  for (std::size_t axis = 0; axis < 3; ++axis) {
    inverse[axis] = 1.0 / direction[axis];
  }
  return inverse;
}

// Which triangles to turn over so that each shell (a set of triangles joined edge to edge) has
// one orientation: neighbours run through their shared edge in opposite directions. Of a shell's
// two consistent orientations, the one most of its triangles already have is kept, so that a
// few triangles written the wrong way round do not change what the file says is inside. The
// mesh is closed and manifold (Check): every edge has exactly two triangles.
std::vector<bool> ConsistentTurns(const TriangleMesh& mesh) {
  const auto& triangles = mesh.Triangles();
  const std::size_t count = triangles.size();
  // Each triangle's three edges, by their lower and higher vertex, with whether the triangle runs
  // from lower to higher; sorted, the two triangles of an edge are neighbours.
  struct Edge {
    std::uint64_t Key;
    std::uint32_t Triangle;
    bool Upward;
  };
  std::vector<Edge> edges;
  edges.reserve(3 * count);
  for (std::size_t t = 0; t < count; ++t) {
    for (std::size_t k = 0; k < 3; ++k) {
      const std::uint32_t a = triangles[t][k];
      const std::uint32_t b = triangles[t][(k + 1) % 3];
      const std::uint64_t low = std::min(a, b);
      const std::uint64_t high = std::max(a, b);
      edges.push_back(Edge{low << 32 | high, static_cast<std::uint32_t>(t), a < b});
    }
  }
  std::sort(edges.begin(), edges.end(), [](const Edge& x, const Edge& y) { return x.Key < y.Key; });
  // Each triangle's neighbour across each edge, and whether they run the edge the same way.
  std::vector<std::array<std::uint32_t, 3>> across(count);
  std::vector<std::array<bool, 3>> sameWay(count);
  std::vector<std::uint8_t> filled(count, 0);
  for (std::size_t at = 0; at + 1 < edges.size(); at += 2) {
    const Edge& x = edges[at];
    const Edge& y = edges[at + 1];
    const bool same = x.Upward == y.Upward;
    across[x.Triangle][filled[x.Triangle]] = y.Triangle;
    sameWay[x.Triangle][filled[x.Triangle]++] = same;
    across[y.Triangle][filled[y.Triangle]] = x.Triangle;
    sameWay[y.Triangle][filled[y.Triangle]++] = same;
  }
  std::vector<bool> flipped(count, false);
  std::vector<std::uint8_t> seen(count, 0);
  std::vector<std::uint32_t> shell;
  std::vector<std::uint32_t> pending;
  for (std::size_t first = 0; first < count; ++first) {
    if (seen[first] != 0) {
      continue;
    }
    shell.clear();
    pending.assign(1, static_cast<std::uint32_t>(first));
    seen[first] = 1;
    std::size_t turned = 0;
    while (!pending.empty()) {
      const std::uint32_t t = pending.back();
      pending.pop_back();
      shell.push_back(t);
      turned += flipped[t] ? 1 : 0;
      for (std::size_t k = 0; k < filled[t]; ++k) {
        const std::uint32_t n = across[t][k];
        if (seen[n] == 0) {
          seen[n] = 1;
          flipped[n] = flipped[t] != sameWay[t][k];
          pending.push_back(n);
        }
      }
    }
    if (2 * turned > shell.size()) {
      for (const std::uint32_t t : shell) {
        flipped[t] = !flipped[t];
      }
    }
  }
  return flipped;
}

// Throws DesignError naming source when the mesh bounds no volume: flat along an axis, or its
// triangles enclosing nothing (a 3MF placement that scales by zero, coincident shells turned
// opposite ways).
void RefuseWithoutVolume(const TriangleMesh& mesh, const Point& low, const Point& high,
                         const std::string& source) {
  for (std::size_t axis = 0; axis < 3; ++axis) {
    if (!(high[axis] > low[axis])) {
      std::ostringstream text;
      text << source << ": the solid is flat, with no volume: every vertex has "
           << "xyz"[axis] << " = " << low[axis];
      throw DesignError(text.str());
    }
  }
  const double box = (high[0] - low[0]) * (high[1] - low[1]) * (high[2] - low[2]);
  const double volume = mesh.EnclosedVolume();
  if (!(volume > 1e-12 * box)) {
    std::ostringstream text;
    text << source << ": the solid encloses no volume (" << volume << " in a box of " << box
         << "): its surface folds back on itself";
    throw DesignError(text.str());
  }
}

} // namespace

struct MeshSolid::Hierarchy {
  std::vector<Corners> Triangles;
  std::vector<BoxNode> Nodes;
  // A length that covers the solid's size, for the widths that make tests robust.
  double Size = 1.0;

  void Build(std::vector<std::uint32_t>& order, const std::vector<Corners>& source) {
    std::vector<Point> centres(source.size());
    for (std::size_t index = 0; index < source.size(); ++index) {
      for (std::size_t axis = 0; axis < 3; ++axis) {
        centres[index][axis] =
            (source[index].A[axis] + source[index].B[axis] + source[index].C[axis]) / 3.0;
      }
    }
    Nodes.reserve(2 * source.size() / LeafSize + 2);
    Nodes.emplace_back();
    Split(0, 0, static_cast<std::uint32_t>(order.size()), order, source, centres);
    Triangles.reserve(source.size());
    for (const std::uint32_t index : order) {
      Triangles.push_back(source[index]);
    }
  }

  void Split(std::size_t node, std::uint32_t first, std::uint32_t last,
             std::vector<std::uint32_t>& order, const std::vector<Corners>& source,
             const std::vector<Point>& centres) {
    BoxNode box;
    box.Low = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
               std::numeric_limits<double>::max()};
    box.High = {-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                -std::numeric_limits<double>::max()};
    Point centreLow = box.Low;
    Point centreHigh = box.High;
    for (std::uint32_t at = first; at < last; ++at) {
      const Corners& t = source[order[at]];
      for (std::size_t axis = 0; axis < 3; ++axis) {
        box.Low[axis] = std::min({box.Low[axis], t.A[axis], t.B[axis], t.C[axis]});
        box.High[axis] = std::max({box.High[axis], t.A[axis], t.B[axis], t.C[axis]});
        centreLow[axis] = std::min(centreLow[axis], centres[order[at]][axis]);
        centreHigh[axis] = std::max(centreHigh[axis], centres[order[at]][axis]);
      }
    }
    if (last - first <= LeafSize) {
      box.First = first;
      box.Count = last - first;
      Nodes[node] = box;
      return;
    }
    std::size_t axis = 0;
    for (std::size_t candidate = 1; candidate < 3; ++candidate) {
      if (centreHigh[candidate] - centreLow[candidate] > centreHigh[axis] - centreLow[axis]) {
        axis = candidate;
      }
    }
    const std::uint32_t middle = first + (last - first) / 2;
    std::nth_element(
        order.begin() + first, order.begin() + middle, order.begin() + last,
        [&](std::uint32_t a, std::uint32_t b) { return centres[a][axis] < centres[b][axis]; });
    const auto children = static_cast<std::uint32_t>(Nodes.size());
    box.First = children;
    box.Count = 0;
    Nodes[node] = box;
    Nodes.emplace_back();
    Nodes.emplace_back();
    Split(children, first, middle, order, source, centres);
    Split(children + 1, middle, last, order, source, centres);
  }

  // Calls visit(triangle) for the triangles of every leaf whose box enter(box) accepts.
  template <class Enter, class Visit>
  void Walk(Enter enter, Visit visit) const {
    std::uint32_t stack[128];
    int depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
      const BoxNode& node = Nodes[stack[--depth]];
      if (!enter(node)) {
        continue;
      }
      if (node.Count > 0) {
        for (std::uint32_t at = node.First; at < node.First + node.Count; ++at) {
          if (!visit(Triangles[at])) {
            return;
          }
        }
      } else {
        stack[depth++] = node.First + 1;
        stack[depth++] = node.First;
      }
    }
  }

  // The winding number of the surface about origin, as the signed count of the crossings of
  // the ray from origin along direction; false when a crossing is too close to an edge, a
  // vertex or the origin to count surely.
  bool RayWinding(const Point& origin, const Point& direction, int& winding) const {
    const Point inverse = Inverse(direction);
    int sum = 0;
    bool sure = true;
    const double margin = 1e-9;
    const double originWidth = 1e-12 * Size;
    Walk(
        [&](const BoxNode& box) {
          return LineMeetsBox(origin, inverse, box, 0.0, std::numeric_limits<double>::max());
        },
        [&](const Corners& t) {
          double parameter = 0.0;
          int sign = 0;
          const Hit hit = Intersect(origin, direction, t, margin, parameter, sign);
          if (hit == Hit::None || parameter < -originWidth) {
            return true;
          }
          if (hit == Hit::Doubtful || parameter <= originWidth) {
            sure = false;
          }
          sum += sign;
          return true;
        });
    winding = sum;
    return sure;
  }
};

MeshSolid::MeshSolid(const TriangleMesh& mesh, const std::string& source) {
  mesh.Check(source);
  Tree = std::make_unique<Hierarchy>();
  std::vector<Corners> corners;
  corners.reserve(mesh.Triangles().size());
  const auto& vertices = mesh.Vertices();
  const std::vector<bool> flipped = ConsistentTurns(mesh);
  for (std::size_t index = 0; index < mesh.Triangles().size(); ++index) {
    const TriangleMesh::Triangle& triangle = mesh.Triangles()[index];
    const std::size_t second = flipped[index] ? 2 : 1;
    corners.push_back(
        Corners{vertices[triangle[0]], vertices[triangle[second]], vertices[triangle[3 - second]]});
  }
  std::vector<std::uint32_t> order(corners.size());
  std::iota(order.begin(), order.end(), 0u);
  Tree->Build(order, corners);
  const BoxNode& root = Tree->Nodes[0];
  Tree->Size = std::max({root.High[0] - root.Low[0], root.High[1] - root.Low[1],
                         root.High[2] - root.Low[2], std::numeric_limits<double>::min()});
  RefuseWithoutVolume(mesh, root.Low, root.High, source);
}

MeshSolid::~MeshSolid() = default;
MeshSolid::MeshSolid(MeshSolid&&) noexcept = default;
MeshSolid& MeshSolid::operator=(MeshSolid&&) noexcept = default;

std::array<MeshSolid::Point, 2> MeshSolid::Box() const {
  return {Tree->Nodes[0].Low, Tree->Nodes[0].High};
}

std::size_t MeshSolid::TriangleCount() const {
  return Tree->Triangles.size();
}

std::size_t MeshSolid::MemoryBytes() const {
  return sizeof(Hierarchy) + Tree->Triangles.capacity() * sizeof(Corners) +
         Tree->Nodes.capacity() * sizeof(BoxNode);
}

bool MeshSolid::Inside(const Point& point) const {
  // Directions in no plane of the axes and far from each other, so that a doubtful ray along
  // one (through an edge of a mesh built on a grid) is followed by a clean one.
  static const Point directions[] = {
      {0.5773502691896258, 0.5812381937190965, 0.5734623443633283},
      {-0.7071067811865476, 0.3826834323650898, 0.5946035575013605},
      {0.2672612419124244, -0.8017837257372732, 0.5345224838248488},
      {-0.3015113445777636, -0.4522670168666454, -0.8391463916737219},
      {0.9128709291752769, 0.1825741858350554, -0.3651483716701107},
      {-0.1104315260748393, 0.9938837346736189, 0.0011043152607484}};
  int insideVotes = 0;
  int outsideVotes = 0;
  for (const Point& direction : directions) {
    int winding = 0;
    const bool sure = Tree->RayWinding(point, direction, winding);
    const bool inside = winding != 0;
    if (sure) {
      return inside;
    }
    // Doubtful rays still vote, for the rare point no clean ray leaves.
    (inside ? insideVotes : outsideVotes) += 1;
  }
  return insideVotes > outsideVotes;
}

bool MeshSolid::Near(const Point& point, double tolerance) const {
  const double limit = tolerance * tolerance;
  bool found = false;
  Tree->Walk([&](const BoxNode& box) { return SquaredDistanceToBox(point, box) <= limit; },
             [&](const Corners& t) {
               found = SquaredLength(Minus(ClosestOnTriangle(point, t), point)) <= limit;
               return !found;
             });
  return found;
}

double MeshSolid::Distance(const Point& point) const {
  double best = std::numeric_limits<double>::max();
  // Nearer boxes first, so that far ones are pruned early.
  std::vector<std::pair<double, std::uint32_t>> pending;
  pending.emplace_back(SquaredDistanceToBox(point, Tree->Nodes[0]), 0u);
  while (!pending.empty()) {
    const auto [boxDistance, index] = pending.back();
    pending.pop_back();
    if (boxDistance >= best) {
      continue;
    }
    const BoxNode& node = Tree->Nodes[index];
    if (node.Count > 0) {
      for (std::uint32_t at = node.First; at < node.First + node.Count; ++at) {
        best = std::min(best,
                        SquaredLength(Minus(ClosestOnTriangle(point, Tree->Triangles[at]), point)));
      }
      continue;
    }
    const double left = SquaredDistanceToBox(point, Tree->Nodes[node.First]);
    const double right = SquaredDistanceToBox(point, Tree->Nodes[node.First + 1]);
    // The nearer child goes last, to be taken next.
    if (left < right) {
      pending.emplace_back(right, node.First + 1);
      pending.emplace_back(left, node.First);
    } else {
      pending.emplace_back(left, node.First);
      pending.emplace_back(right, node.First + 1);
    }
  }
  return std::sqrt(best);
}

double MeshSolid::SignedDistance(const Point& point) const {
  const double distance = Distance(point);
  return Inside(point) ? -distance : distance;
}

bool MeshSolid::MayTouch(const Point& low, const Point& high) const {
  bool found = false;
  const auto overlaps = [&](const Point& boxLow, const Point& boxHigh) {
    for (std::size_t axis = 0; axis < 3; ++axis) {
      if (boxLow[axis] > high[axis] || boxHigh[axis] < low[axis]) {
        return false;
      }
    }
    return true;
  };
  Tree->Walk([&](const BoxNode& box) { return overlaps(box.Low, box.High); },
             [&](const Corners& t) {
               Point triangleLow{};
               Point triangleHigh{};
               for (std::size_t axis = 0; axis < 3; ++axis) {
                 triangleLow[axis] = std::min({t.A[axis], t.B[axis], t.C[axis]});
                 triangleHigh[axis] = std::max({t.A[axis], t.B[axis], t.C[axis]});
               }
               found = overlaps(triangleLow, triangleHigh);
               return !found;
             });
  return found;
}

std::vector<double> MeshSolid::Crossings(const Point& start, const Point& end,
                                         double tolerance) const {
  std::vector<double> found;
  Point direction = Minus(end, start);
  // Without overflow for a segment near the largest double in length.
  const double length = std::hypot(std::hypot(direction[0], direction[1]), direction[2]);
  if (!(length > 0.0) || !std::isfinite(length)) {
    return found;
  }
  const double width = tolerance / length;
  // A segment far longer than the solid (cells of 1e300 over a part of 4) is searched along the
  // stretch that passes the solid's box, so that the lengths multiplied in the search stay
  // finite; a crossing at s along the stretch lies at from + s (to - from) along the segment.
  Point origin = start;
  double from = 0.0;
  double to = 1.0;
  const BoxNode& all = Tree->Nodes[0];
  const double diagonal = std::sqrt(SquaredLength(Minus(all.High, all.Low)));
  if (length > 1e6 * (diagonal + tolerance)) {
    BoxNode grown = all;
    for (std::size_t axis = 0; axis < 3; ++axis) {
      grown.Low[axis] -= 2 * tolerance;
      grown.High[axis] += 2 * tolerance;
    }
    double low = -width;
    double high = 1 + width;
    if (!Clip(start, Inverse(direction), grown, low, high)) {
      return found;
    }
    from = low;
    to = high;
    for (std::size_t axis = 0; axis < 3; ++axis) {
      origin[axis] = start[axis] + direction[axis] * from;
      direction[axis] *= to - from;
    }
  }
  const Point inverse = Inverse(direction);
  const double margin = width / (to - from);
  Tree->Walk(
      [&](const BoxNode& box) { return LineMeetsBox(origin, inverse, box, -margin, 1 + margin); },
      [&](const Corners& t) {
        double along = 0.0;
        int sign = 0;
        if (Intersect(origin, direction, t, 1e-9, along, sign) == Hit::None) {
          return true;
        }
        const double parameter = from + along * (to - from);
        if (parameter > width && parameter < 1.0 - width) {
          found.push_back(parameter);
        }
        return true;
      });
  std::sort(found.begin(), found.end());
  std::vector<double> merged;
  for (const double parameter : found) {
    if (merged.empty() || parameter - merged.back() > width) {
      merged.push_back(parameter);
    }
  }
  return merged;
}

} // namespace LatticeDesign
