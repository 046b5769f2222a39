/*
 * Counts the defects of a triangle mesh and its connected shells, and puts the result into words.
 * Edges are packed into integers and sorted, so that the uses of one edge lie side by side and the
 * length of a run shows whether it is open, shared or backwards. Shells come from joining the
 * corners of triangles into sets of vertices.
 */
#include "MeshCheck.h"

#include <algorithm>
#include <numeric>
#include <sstream>
#include <vector>

namespace LatticeMesh {

namespace {

// Follows parents to the vertex that is its own parent, and points vertices passed on the way at
// their grandparents, which shortens later searches.
std::uint32_t Root(std::vector<std::uint32_t>& parents, std::uint32_t v) {
  while (parents[v] != v) {
    parents[v] = parents[parents[v]];
    v = parents[v];
  }
  return v;
}

// Tests the cross product for exactly 0, so a very thin triangle with any area left does not
// count.
bool ZeroArea(const SurfaceMesh& mesh, const std::uint32_t* corners) {
  double p[3][3];
  for (int k = 0; k < 3; ++k) {
    for (int c = 0; c < 3; ++c) {
      p[k][c] = mesh.Points[3 * std::size_t{corners[k]} + static_cast<std::size_t>(c)];
    }
  }
  const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
  const double v[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
  const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                       u[0] * v[1] - u[1] * v[0]};
  return n[0] == 0.0 && n[1] == 0.0 && n[2] == 0.0;
}

} // namespace

MeshCheck CheckMesh(const SurfaceMesh& mesh) {
  MeshCheck check;
  const std::size_t triangles = mesh.NumTriangles();
  // Each edge once per triangle: the smaller index in the high half, the larger below it, and
  // whether the triangle runs it from the smaller to the larger in the lowest bit.
  std::vector<std::uint64_t> edges;
  edges.reserve(3 * triangles);
  for (std::size_t t = 0; t < triangles; ++t) {
    const std::uint32_t* corners = &mesh.Triangles[3 * t];
    if (corners[0] == corners[1] || corners[1] == corners[2] || corners[0] == corners[2] ||
        ZeroArea(mesh, corners)) {
      ++check.DegenerateTriangles;
    }
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t from = corners[k];
      const std::uint32_t to = corners[(k + 1) % 3];
      const std::uint64_t low = std::min(from, to);
      const std::uint64_t high = std::max(from, to);
      // An edge from 5 to 2 and one from 2 to 5 both pack low 2 and high 5, and differ only in the
      // lowest bit, 0 and 1. Sorting therefore puts them next to each other.
      edges.push_back((low << 33) | (high << 1) | (from < to ? 1u : 0u));
    }
  }
  std::sort(edges.begin(), edges.end());
  for (std::size_t i = 0; i < edges.size();) {
    std::size_t j = i;
    std::size_t forwards = 0;
    // The shift drops the direction bit, so both directions fall into one run.
    while (j < edges.size() && (edges[j] >> 1) == (edges[i] >> 1)) {
      forwards += edges[j] & 1u;
      ++j;
    }
    const std::size_t uses = j - i;
    if (uses == 1) {
      ++check.OpenEdges;
    } else if (uses > 2) {
      // Two uses are sound only if one runs forwards: 0 or 2 forwards means that both triangles
      // run the edge the same way.
      ++check.SharedEdges;
    } else if (forwards != 1) {
      ++check.BackwardsEdges;
    }
    i = j;
  }

  std::vector<std::uint32_t> parents(mesh.NumPoints());
  std::iota(parents.begin(), parents.end(), 0u);
  std::vector<bool> used(mesh.NumPoints(), false);
  for (std::size_t t = 0; t < triangles; ++t) {
    const std::uint32_t* corners = &mesh.Triangles[3 * t];
    used[corners[0]] = true;
    for (int k = 1; k < 3; ++k) {
      used[corners[k]] = true;
      const std::uint32_t a = Root(parents, corners[0]);
      const std::uint32_t b = Root(parents, corners[k]);
      if (a != b) {
        // The smaller index becomes the root, so a parent never has a larger index than its child.
        parents[std::max(a, b)] = std::min(a, b);
      }
    }
  }
  for (std::uint32_t v = 0; v < parents.size(); ++v) {
    // A vertex in no triangle is still its own root and would otherwise count as a shell.
    if (used[v] && Root(parents, v) == v) {
      ++check.Shells;
    }
  }
  return check;
}

std::string MeshCheck::Describe() const {
  std::ostringstream text;
  if (IsClosedManifold()) {
    text << "closed and manifold, " << Shells << (Shells == 1 ? " shell" : " shells");
    return text.str();
  }
  text << "not closed and manifold: " << OpenEdges << " open edges, " << SharedEdges
       << " edges in more than two triangles, " << BackwardsEdges << " backwards edges, "
       << DegenerateTriangles << " degenerate triangles";
  return text.str();
}

} // namespace LatticeMesh
