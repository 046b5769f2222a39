/*
 * Splits a triangle mesh into connected shells and copies out those worth keeping. A union-find
 * over vertices groups triangles that share corners, each shell's signed volume is summed, and
 * that sign and size decide its fate. The last pass copies the surviving triangles with their
 * vertices renumbered. Sign means outside or inside only if the triangles are wound to face out,
 * so winding has to be settled before sorting.
 */
#include "ShellSorter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

namespace LatticeMesh {

namespace {

// Follows parents to the set's representative, pointing each visited vertex at its grandparent on
// the way, so that later lookups take shorter paths.
std::uint32_t Root(std::vector<std::uint32_t>& parents, std::uint32_t v) {
  while (parents[v] != v) {
    parents[v] = parents[parents[v]];
    v = parents[v];
  }
  return v;
}

// Six times the signed volume of the tetrahedron of triangle t and the origin.
double SixVolume(const SurfaceMesh& mesh, std::size_t t) {
  // The triple product a . (b x c), positive when the triangle's winding faces away from the
  // origin. Single terms depend on where the origin lies; their sum over a closed shell does not.
  const float* a = &mesh.Points[3 * std::size_t{mesh.Triangles[3 * t]}];
  const float* b = &mesh.Points[3 * std::size_t{mesh.Triangles[3 * t + 1]}];
  const float* c = &mesh.Points[3 * std::size_t{mesh.Triangles[3 * t + 2]}];
  const double bx = b[0], by = b[1], bz = b[2];
  const double cx = c[0], cy = c[1], cz = c[2];
  return a[0] * (by * cz - bz * cy) + a[1] * (bz * cx - bx * cz) + a[2] * (bx * cy - by * cx);
}

} // namespace

ShellSorter::Sorted ShellSorter::Sort(const SurfaceMesh& mesh, double minPiece, double minVoid,
                                      const std::vector<bool>& open) {
  const std::size_t triangles = mesh.NumTriangles();
  std::vector<std::uint32_t> parents(mesh.NumPoints());
  std::iota(parents.begin(), parents.end(), 0u);
  for (std::size_t t = 0; t < triangles; ++t) {
    const std::uint32_t* corners = &mesh.Triangles[3 * t];
    for (int k = 1; k < 3; ++k) {
      const std::uint32_t a = Root(parents, corners[0]);
      const std::uint32_t b = Root(parents, corners[k]);
      if (a != b) {
        // The smaller root becomes the parent, so a shell's root is its lowest vertex index,
        // whatever order the triangles come in.
        parents[std::max(a, b)] = std::min(a, b);
      }
    }
  }
  // Shells numbered by their root vertex, with their volumes.
  std::vector<std::uint32_t> shellOfRoot(mesh.NumPoints(), UINT32_MAX);
  std::vector<double> volumes;
  std::vector<bool> openShell;
  std::vector<std::uint32_t> shellOfTriangle(triangles);
  for (std::size_t t = 0; t < triangles; ++t) {
    const std::uint32_t root = Root(parents, mesh.Triangles[3 * t]);
    if (shellOfRoot[root] == UINT32_MAX) {
      shellOfRoot[root] = static_cast<std::uint32_t>(volumes.size());
      volumes.push_back(0.0);
      openShell.push_back(false);
    }
    if (!open.empty()) {
      for (std::size_t k = 0; k < 3; ++k) {
        if (open[mesh.Triangles[3 * t + k]]) {
          openShell[shellOfRoot[root]] = true;
        }
      }
    }
    shellOfTriangle[t] = shellOfRoot[root];
    volumes[shellOfRoot[root]] += SixVolume(mesh, t);
  }
  parents = std::vector<std::uint32_t>();
  shellOfRoot = std::vector<std::uint32_t>();
  for (double& volume : volumes) {
    volume /= 6.0;
  }

  Sorted sorted;
  const auto largest = std::max_element(volumes.begin(), volumes.end());
  std::vector<bool> drop(volumes.size(), false);
  for (std::size_t s = 0; s < volumes.size(); ++s) {
    const double volume = volumes[s];
    if (openShell[s]) {
      continue;
    }
    // The largest shell stays even when it is under minPiece, so a tiny part does not vanish
    // whole. A negative minPiece drops no piece at all.
    if (volume > 0.0 && volume < minPiece && volumes.begin() + static_cast<long>(s) != largest) {
      drop[s] = true;
      ++sorted.DroppedPieces;
      // A shell of exactly zero volume falls to this branch and counts as a void: with minVoid 1,
      // volumes 0 and -0.4 are dropped while -1 is kept and listed.
      sorted.DroppedPieceVolume += volume;
    } else if (volume <= 0.0 && -volume < minVoid) {
      drop[s] = true;
      ++sorted.FilledVoids;
      sorted.FilledVoidVolume -= volume;
    } else if (volume <= 0.0) {
      sorted.Voids.push_back(-volume);
    }
  }
  std::sort(sorted.Voids.begin(), sorted.Voids.end(), std::greater<double>());

  std::vector<std::uint32_t> renumbered(mesh.NumPoints(), UINT32_MAX);
  SurfaceMesh& kept = sorted.Mesh;
  kept.Triangles.reserve(mesh.Triangles.size());
  for (std::size_t t = 0; t < triangles; ++t) {
    if (drop[shellOfTriangle[t]]) {
      continue;
    }
    // Vertices are numbered in order of first use, so those used by dropped shells alone are left
    // out.
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t v = mesh.Triangles[3 * t + static_cast<std::size_t>(k)];
      if (renumbered[v] == UINT32_MAX) {
        renumbered[v] = static_cast<std::uint32_t>(kept.Points.size() / 3);
        sorted.Kept.push_back(v);
        kept.Points.insert(kept.Points.end(), &mesh.Points[3 * std::size_t{v}],
                           &mesh.Points[3 * std::size_t{v}] + 3);
      }
      kept.Triangles.push_back(renumbered[v]);
    }
  }
  return sorted;
}

} // namespace LatticeMesh
