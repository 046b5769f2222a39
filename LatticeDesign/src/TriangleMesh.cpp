/*
 * Stores a triangle mesh as vertices and triangles of indices into them, and measures and
 * validates it. AddVertex returns the index that triangles then refer to; neither it nor
 * AddTriangle tests its input. Check does that for the whole mesh, so it belongs before
 * EnclosedVolume, which indexes the vertices untested and gives a meaningful volume only for a
 * closed surface.
 */
#include "TriangleMesh.h"

#include "DesignError.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace LatticeDesign {

std::uint32_t TriangleMesh::AddVertex(const Point& position) {
  MeshVertices.push_back(position);
  return static_cast<std::uint32_t>(MeshVertices.size() - 1);
}

void TriangleMesh::AddTriangle(const Triangle& corners) {
  MeshTriangles.push_back(corners);
}

void TriangleMesh::Reserve(std::size_t vertices, std::size_t triangles) {
  MeshVertices.reserve(vertices);
  MeshTriangles.reserve(triangles);
}

std::uint64_t TriangleMesh::OpenEdgeCount() const {
  // Every edge as its sorted pair of vertex indices, sorted: a closed mesh has each one twice.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
  edges.reserve(MeshTriangles.size() * 3);
  for (const Triangle& triangle : MeshTriangles) {
    for (int corner = 0; corner < 3; ++corner) {
      const std::uint32_t a = triangle[static_cast<std::size_t>(corner)];
      const std::uint32_t b = triangle[static_cast<std::size_t>((corner + 1) % 3)];
      // Sorting the two ends drops the edge's direction, so the count says nothing of whether
      // neighbouring triangles are wound alike.
      edges.emplace_back(std::min(a, b), std::max(a, b));
    }
  }
  std::sort(edges.begin(), edges.end());
  std::uint64_t open = 0;
  for (std::size_t first = 0; first < edges.size();) {
    std::size_t last = first + 1;
    while (last < edges.size() && edges[last] == edges[first]) {
      ++last;
    }
    // A run of one is a border edge, a run of three or more an edge where several sheets meet;
    // either counts once. A lone triangle gives 3, a tetrahedron's 12 entries form 6 runs of two
    // and give 0.
    if (last - first != 2) {
      ++open;
    }
    first = last;
  }
  return open;
}

// Sums a . (b x c), six times the signed volume of the tetrahedron from the origin to each
// triangle; with consistent winding the parts outside the solid cancel. The absolute value makes
// inward and outward winding agree.
double TriangleMesh::EnclosedVolume() const {
  double sixTimes = 0.0;
  for (const Triangle& triangle : MeshTriangles) {
    const Point& a = MeshVertices[triangle[0]];
    const Point& b = MeshVertices[triangle[1]];
    const Point& c = MeshVertices[triangle[2]];
    sixTimes += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                a[2] * (b[0] * c[1] - b[1] * c[0]);
  }
  return std::fabs(sixTimes) / 6.0;
}

void TriangleMesh::Check(const std::string& source) const {
  if (MeshTriangles.empty()) {
    throw DesignError(source + ": the mesh has no triangles");
  }
  for (std::size_t index = 0; index < MeshVertices.size(); ++index) {
    const Point& vertex = MeshVertices[index];
    if (!std::isfinite(vertex[0]) || !std::isfinite(vertex[1]) || !std::isfinite(vertex[2])) {
      throw DesignError(source + ": vertex " + std::to_string(index) +
                        " has a coordinate that is not a finite number");
    }
  }
  for (std::size_t index = 0; index < MeshTriangles.size(); ++index) {
    const Triangle& triangle = MeshTriangles[index];
    for (const std::uint32_t corner : triangle) {
      if (corner >= MeshVertices.size()) {
        throw DesignError(source + ": triangle " + std::to_string(index) + " names vertex " +
                          std::to_string(corner) + ", which does not exist");
      }
    }
    if (triangle[0] == triangle[1] || triangle[1] == triangle[2] || triangle[0] == triangle[2]) {
      throw DesignError(source + ": triangle " + std::to_string(index) + " uses one vertex twice");
    }
  }
  const std::uint64_t open = OpenEdgeCount();
  if (open != 0) {
    throw DesignError(source + ": the mesh is not closed: " + std::to_string(open) +
                      (open == 1 ? " edge is" : " edges are") +
                      " not shared by exactly two triangles");
  }
}

} // namespace LatticeDesign
