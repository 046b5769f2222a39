/*
 * Builds closed triangle meshes of simple shapes, turns meshes into STL bytes, and answers inside,
 * distance and crossing questions by looping over the triangles with no search structure. The
 * sphere and torus sample a point function through one shared grid builder, while the box comes
 * from a corner table. These shapes wind their triangles counterclockwise seen from outside, and
 * the winding number takes its sign from that order. The queries keep no state, so each call costs
 * time proportional to the number of triangles.
 */
#include "TestSolids.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace TestSolids {

namespace {

constexpr double Pi = 3.14159265358979323846;

Point Minus(const Point& a, const Point& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
// Right-handed: for two edges of a triangle the result is normal to it, with a length of twice its
// area, and its direction follows the corner order.
Point Cross(const Point& a, const Point& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const Point& a, const Point& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
double Length(const Point& a) {
  return std::sqrt(Dot(a, a));
}

// A closed grid over (u, v), both periodic or with poles: the torus and the sphere.
TriangleMesh Grid(int rings, int segments, bool poles, Point (*at)(double, double, const double*),
                  const double* shape) {
  TriangleMesh mesh;
  // Parameters run from 0 to 1. With poles, 0 and 1 are the poles themselves; in the periodic case
  // 1 is never sampled, because it would repeat the points at 0.
  const auto u = [&](int ring) { return static_cast<double>(ring) / rings; };
  const auto v = [&](int segment) { return static_cast<double>(segment) / segments; };
  if (poles) {
    // Each pole is a single vertex, since a whole ring there would collapse into coincident points
    // and triangles without area. The order of adding fixes the numbering: north is 0, the rings
    // follow, south is last. With 24 rings and 48 segments, south is 1 + 23 * 48 = 1105.
    const std::uint32_t north = mesh.AddVertex(at(0.0, 0.0, shape));
    for (int ring = 1; ring < rings; ++ring) {
      for (int segment = 0; segment < segments; ++segment) {
        mesh.AddVertex(at(u(ring), v(segment), shape));
      }
    }
    const std::uint32_t south = mesh.AddVertex(at(1.0, 0.0, shape));
    const auto index = [&](int ring, int segment) {
      // Ring 1 starts at vertex 1, right after the north pole. The remainder closes the seam: with
      // 48 segments, segment 48 is segment 0 again.
      return static_cast<std::uint32_t>(1 + (ring - 1) * segments + (segment % segments));
    };
    for (int segment = 0; segment < segments; ++segment) {
      mesh.AddTriangle({north, index(1, segment), index(1, segment + 1)});
      // The segments are taken in the opposite order to the north fan, which keeps this normal
      // pointing outward at the bottom too.
      mesh.AddTriangle({south, index(rings - 1, segment + 1), index(rings - 1, segment)});
      // Joins ring to ring + 1 with two triangles per segment, stopping before the south pole,
      // whose fan is already made. Two rings leave no such band.
      for (int ring = 1; ring + 1 < rings; ++ring) {
        mesh.AddTriangle(
            {index(ring, segment), index(ring + 1, segment), index(ring + 1, segment + 1)});
        mesh.AddTriangle(
            {index(ring, segment), index(ring + 1, segment + 1), index(ring, segment + 1)});
      }
    }
    return mesh;
  }
  for (int ring = 0; ring < rings; ++ring) {
    for (int segment = 0; segment < segments; ++segment) {
      mesh.AddVertex(at(u(ring), v(segment), shape));
    }
  }
  const auto index = [&](int ring, int segment) {
    // Both directions wrap, so the last ring joins the first and no border is left open. With 48
    // rings and 24 segments, (48, 24) maps to vertex 0.
    return static_cast<std::uint32_t>((ring % rings) * segments + (segment % segments));
  };
  for (int ring = 0; ring < rings; ++ring) {
    for (int segment = 0; segment < segments; ++segment) {
      mesh.AddTriangle(
          {index(ring, segment), index(ring + 1, segment), index(ring + 1, segment + 1)});
      mesh.AddTriangle(
          {index(ring, segment), index(ring + 1, segment + 1), index(ring, segment + 1)});
    }
  }
  return mesh;
}

// u runs from the +z pole to the -z pole and v once around the z axis. shape holds the centre,
// then the radius.
Point SpherePoint(double u, double v, const double* shape) {
  const double theta = u * Pi;
  const double phi = v * 2.0 * Pi;
  return {shape[0] + shape[3] * std::sin(theta) * std::cos(phi),
          shape[1] + shape[3] * std::sin(theta) * std::sin(phi),
          shape[2] + shape[3] * std::cos(theta)};
}

// shape holds the centre, then the major and minor radius. v = 0 is the outer rim and v = 0.5 the
// inner one: with 3.0 and 1.2 they lie 4.2 and 1.8 from the axis. The minor radius must stay below
// the major one, or the tube runs into itself.
Point TorusPoint(double u, double v, const double* shape) {
  const double around = u * 2.0 * Pi;
  const double tube = v * 2.0 * Pi;
  const double radius = shape[3] + shape[4] * std::cos(tube);
  return {shape[0] + radius * std::cos(around), shape[1] + radius * std::sin(around),
          shape[2] + shape[4] * std::sin(tube)};
}

Point ClosestOnTriangle(const Point& p, const Point& a, const Point& b, const Point& c) {
  // By projection onto the plane when inside, else the nearest of the three edges.
  const Point n = Cross(Minus(b, a), Minus(c, a));
  // n is not normalised, so dividing by its squared length once makes s * n the full offset from
  // the plane. The triangle must have an area, or this divides by zero.
  const double nn = Dot(n, n);
  const double s = Dot(Minus(p, a), n) / nn;
  const Point q{p[0] - s * n[0], p[1] - s * n[1], p[2] - s * n[2]};
  // Each value compares the winding of the triangle formed by q and one edge with that of the
  // whole. None is negative exactly when q is inside or on the border.
  const double wa = Dot(Cross(Minus(b, q), Minus(c, q)), n);
  const double wb = Dot(Cross(Minus(c, q), Minus(a, q)), n);
  const double wc = Dot(Cross(Minus(a, q), Minus(b, q)), n);
  if (wa >= 0 && wb >= 0 && wc >= 0) {
    return q;
  }
  Point best = a;
  double bestDistance = std::numeric_limits<double>::max();
  const Point* corners[3] = {&a, &b, &c};
  for (int edge = 0; edge < 3; ++edge) {
    const Point& e0 = *corners[edge];
    const Point& e1 = *corners[(edge + 1) % 3];
    const Point d = Minus(e1, e0);
    // Clamping covers the corners as well. For an edge from (0, 0, 0) to (2, 0, 0) and p = (5, 1,
    // 0), t is 10 / 4 = 2.5, cut to 1, which gives the corner (2, 0, 0).
    const double t = std::clamp(Dot(Minus(p, e0), d) / Dot(d, d), 0.0, 1.0);
    const Point on{e0[0] + t * d[0], e0[1] + t * d[1], e0[2] + t * d[2]};
    const double distance = Length(Minus(p, on));
    if (distance < bestDistance) {
      bestDistance = distance;
      best = on;
    }
  }
  return best;
}

} // namespace

// Vertices lie on the true sphere, so the flat faces run slightly inside it. At least two rings
// and three segments are needed to enclose a volume.
TriangleMesh Sphere(const Point& centre, double r, int rings, int segments) {
  const double shape[4] = {centre[0], centre[1], centre[2], r};
  return Grid(rings, segments, true, SpherePoint, shape);
}

TriangleMesh Torus(const Point& centre, double major, double minor, int rings, int segments) {
  const double shape[5] = {centre[0], centre[1], centre[2], major, minor};
  return Grid(rings, segments, false, TorusPoint, shape);
}

TriangleMesh Box(const Point& low, const Point& high) {
  TriangleMesh mesh;
  // Bits 0, 1 and 2 of the number pick high over low in x, y and z: corner 5 is high x, low y,
  // high z.
  for (int corner = 0; corner < 8; ++corner) {
    mesh.AddVertex({(corner & 1) ? high[0] : low[0], (corner & 2) ? high[1] : low[1],
                    (corner & 4) ? high[2] : low[2]});
  }
  // Corners go counterclockwise seen from outside, provided low is below high on every axis. Each
  // face is then split along its first and third corner.
  const std::uint32_t faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                     {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& face : faces) {
    mesh.AddTriangle({face[0], face[1], face[2]});
    mesh.AddTriangle({face[0], face[2], face[3]});
  }
  return mesh;
}

TriangleMesh Inverted(const TriangleMesh& mesh) {
  TriangleMesh inverted;
  for (const Point& vertex : mesh.Vertices()) {
    inverted.AddVertex(vertex);
  }
  for (const auto& triangle : mesh.Triangles()) {
    // Swapping two corners reverses the normal. The indices stay valid because the vertices were
    // copied in the same order.
    inverted.AddTriangle({triangle[0], triangle[2], triangle[1]});
  }
  return inverted;
}

TriangleMesh Joined(const TriangleMesh& a, const TriangleMesh& b) {
  TriangleMesh joined = a;
  // Indices of b move past the vertices of a: if a has 10, vertex 0 of b becomes 10. Coinciding
  // vertices are not merged.
  const auto offset = static_cast<std::uint32_t>(a.Vertices().size());
  for (const Point& vertex : b.Vertices()) {
    joined.AddVertex(vertex);
  }
  for (const auto& triangle : b.Triangles()) {
    joined.AddTriangle({triangle[0] + offset, triangle[1] + offset, triangle[2] + offset});
  }
  return joined;
}

// The size is 84 + 50 bytes per triangle, so a box of 12 triangles takes 684. The blank header
// does not begin with "solid", the word that opens the text form.
std::string BinaryStl(const TriangleMesh& mesh) {
  std::string bytes(80, ' ');
  const auto count = static_cast<std::uint32_t>(mesh.Triangles().size());
  // The count goes out lowest byte first, as the format requires.
  for (int shift = 0; shift < 32; shift += 8) {
    bytes.push_back(static_cast<char>((count >> shift) & 0xFF));
  }
  for (const auto& triangle : mesh.Triangles()) {
    // Three floats of normal, left zero, then nine of coordinates: corner 2, axis 1 goes to 3 + 6
    // + 1 = 10.
    float values[12] = {0, 0, 0};
    for (int corner = 0; corner < 3; ++corner) {
      for (int axis = 0; axis < 3; ++axis) {
        values[3 + 3 * corner + axis] =
            static_cast<float>(mesh.Vertices()[triangle[static_cast<std::size_t>(corner)]]
                                              [static_cast<std::size_t>(axis)]);
      }
    }
    // The floats fill 48 bytes and the last two, the attribute count, stay zero. A plain byte
    // array avoids the padding a struct could add.
    char record[50] = {};
    std::memcpy(record, values, sizeof values);
    bytes.append(record, sizeof record);
  }
  return bytes;
}

std::string AsciiStl(const TriangleMesh& mesh) {
  std::ostringstream text;
  // Nine significant digits are enough to read a float back exactly.
  text.precision(9);
  text << "solid test part\n";
  for (const auto& triangle : mesh.Triangles()) {
    text << "  facet normal 0 0 0\n    outer loop\n";
    for (const std::uint32_t corner : triangle) {
      // The values a binary file holds, so that both read alike.
      const Point& p = mesh.Vertices()[corner];
      text << "      vertex " << static_cast<float>(p[0]) << ' ' << static_cast<float>(p[1]) << ' '
           << static_cast<float>(p[2]) << '\n';
    }
    text << "    endloop\n  endfacet\n";
  }
  text << "endsolid test part\n";
  return text.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open also leaves the stream in a failed state, so this one test covers opening and
  // writing.
  if (!file) {
    throw std::runtime_error("cannot write " + path);
  }
}

// About 1 inside a closed mesh with outward normals, -1 inside an inverted one and 0 outside, so
// callers compare with 0.5. Close to the surface rounding can tip it either way, where
// SurfaceDistance is the better test.
double WindingNumber(const TriangleMesh& mesh, const Point& p) {
  // Van Oosterom and Strackee's solid angle of each triangle.
  double sum = 0.0;
  for (const auto& triangle : mesh.Triangles()) {
    const Point a = Minus(mesh.Vertices()[triangle[0]], p);
    const Point b = Minus(mesh.Vertices()[triangle[1]], p);
    const Point c = Minus(mesh.Vertices()[triangle[2]], p);
    const double la = Length(a), lb = Length(b), lc = Length(c);
    const double numerator = Dot(a, Cross(b, c));
    const double denominator = la * lb * lc + Dot(a, b) * lc + Dot(b, c) * la + Dot(c, a) * lb;
    // atan2 keeps the right quadrant when the denominator is negative, which happens once a
    // triangle covers more than a quarter of the full sphere as seen from p.
    sum += 2.0 * std::atan2(numerator, denominator);
  }
  return sum / (4.0 * Pi);
}

// Unsigned, so it does not tell inside from outside. A mesh without triangles gives the largest
// double.
double SurfaceDistance(const TriangleMesh& mesh, const Point& p) {
  double best = std::numeric_limits<double>::max();
  for (const auto& triangle : mesh.Triangles()) {
    const Point q = ClosestOnTriangle(p, mesh.Vertices()[triangle[0]], mesh.Vertices()[triangle[1]],
                                      mesh.Vertices()[triangle[2]]);
    best = std::min(best, Length(Minus(p, q)));
  }
  return best;
}

// Counts only crossings further than margin from both ends, so a beam cut at the surface, whose
// end lies on it, is not reported.
bool SegmentMeetsSurface(const TriangleMesh& mesh, const Point& a, const Point& b, double margin) {
  const Point d = Minus(b, a);
  const double length = Length(d);
  for (const auto& triangle : mesh.Triangles()) {
    const Point& p0 = mesh.Vertices()[triangle[0]];
    const Point n =
        Cross(Minus(mesh.Vertices()[triangle[1]], p0), Minus(mesh.Vertices()[triangle[2]], p0));
    const double da = Dot(Minus(a, p0), n);
    const double db = Dot(Minus(b, p0), n);
    if ((da > 0) == (db > 0) || da == db) {
      continue; // both ends on one side of the plane, or in it
    }
    // da and db have the same scale, so their ratio places the crossing without normalising n: 3
    // and -1 give t = 0.75.
    const double t = da / (da - db);
    if (t * length <= margin || (1 - t) * length <= margin) {
      continue;
    }
    const Point q{a[0] + t * d[0], a[1] + t * d[1], a[2] + t * d[2]};
    const Point& p1 = mesh.Vertices()[triangle[1]];
    const Point& p2 = mesh.Vertices()[triangle[2]];
    // q lies within the triangle when it is on the inner side of all three edges, judged against
    // the triangle's own normal, so the test works for inverted meshes too.
    if (Dot(Cross(Minus(p1, p0), Minus(q, p0)), n) > 0 &&
        Dot(Cross(Minus(p2, p1), Minus(q, p1)), n) > 0 &&
        Dot(Cross(Minus(p0, p2), Minus(q, p2)), n) > 0) {
      return true;
    }
  }
  return false;
}

} // namespace TestSolids
