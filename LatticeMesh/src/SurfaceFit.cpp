/*
 * Corrects an extracted mesh against the distance field it came from. OntoSurface moves the
 * vertices to the zero surface; BalanceSums then gathers per-vertex normals and depths, which
 * Balance turns into a shift along the normal. LargestDeviation samples the remaining distance
 * without changing the mesh. The sums are additive and kept apart from the shift, so a caller can
 * add those of several pieces before moving a vertex they share.
 */
#include "SurfaceFit.h"

#include "FieldProbe.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_reduce.h>

#include <algorithm>
#include <cmath>

namespace LatticeMesh {

namespace {

void Corners(const SurfaceMesh& mesh, std::size_t t, double (&p)[3][3]) {
  for (std::size_t k = 0; k < 3; ++k) {
    for (std::size_t c = 0; c < 3; ++c) {
      p[k][c] = mesh.Points[3 * std::size_t{mesh.Triangles[3 * t + k]} + c];
    }
  }
}

} // namespace

void SurfaceFit::OntoSurface(std::vector<float>& points, const openvdb::FloatGrid& grid,
                             double voxel) {
  // Each range builds its own probe and writes only its own vertices, so the tasks share nothing
  // they change.
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, points.size() / 3, 4096),
                    [&](const tbb::blocked_range<std::size_t>& range) {
                      const FieldProbe probe(grid, voxel);
                      for (std::size_t v = range.begin(); v != range.end(); ++v) {
                        float* p = &points[3 * v];
                        double x[3] = {p[0], p[1], p[2]};
                        for (int step = 0; step < 2; ++step) {
                          double g[3];
                          probe.Gradient(x[0], x[1], x[2], g);
                          const double g2 = g[0] * g[0] + g[1] * g[1] + g[2] * g[2];
                          // Where the slope is half or less, or not a number, the Newton step
                          // would be long or meaningless, so the vertex stays where it has got to.
                          // A true distance field has slope 1.
                          if (!(g2 > 0.25)) {
                            break;
                          }
                          const double f = probe.At(x[0], x[1], x[2]);
                          // Never farther than half a voxel: the extraction's vertex is already
                          // near the surface.
                          const double scale =
                              std::max(-0.5 * voxel,
                                       std::min(0.5 * voxel, f / g2 * std::sqrt(g2))) /
                              std::sqrt(g2);
                          // The gradient times scale is a move of f / |g|, clamped. With voxel
                          // 0.2, f = 0.06 and |g| = 1 the vertex moves 0.06 against the gradient;
                          // f = 0.3 would be cut to 0.1.
                          for (int c = 0; c < 3; ++c) {
                            x[c] -= scale * g[c];
                          }
                        }
                        for (int c = 0; c < 3; ++c) {
                          p[c] = static_cast<float>(x[c]);
                        }
                      }
                    });
}

std::vector<double> SurfaceFit::BalanceSums(const SurfaceMesh& mesh, const openvdb::FloatGrid& grid,
                                            double voxel) {
  const std::size_t triangles = mesh.NumTriangles();
  // Per triangle: its area-weighted normal (twice the area) and its mean depth.
  std::vector<float> depth(triangles);
  std::vector<float> normals(3 * triangles);
  tbb::parallel_for(
      tbb::blocked_range<std::size_t>(0, triangles, 4096),
      [&](const tbb::blocked_range<std::size_t>& range) {
        const FieldProbe probe(grid, voxel);
        for (std::size_t t = range.begin(); t != range.end(); ++t) {
          double p[3][3];
          Corners(mesh, t, p);
          double sum = 0.0;
          for (int k = 0; k < 3; ++k) {
            const double* a = p[k];
            const double* b = p[(k + 1) % 3];
            // The field is negative inside, so subtracting it makes depth positive where the flat
            // triangle runs below the surface. The mean of three edge midpoints is exact for a
            // field that varies quadratically over the triangle.
            sum -= probe.At(0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1]), 0.5 * (a[2] + b[2]));
          }
          depth[t] = static_cast<float>(sum / 3.0);
          const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
          const double w[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
          normals[3 * t] = static_cast<float>(u[1] * w[2] - u[2] * w[1]);
          normals[3 * t + 1] = static_cast<float>(u[2] * w[0] - u[0] * w[2]);
          normals[3 * t + 2] = static_cast<float>(u[0] * w[1] - u[1] * w[0]);
        }
      });
  // Summed on one thread, because triangles share vertices, and in triangle order, so rounding is
  // the same from run to run.
  std::vector<double> sums(5 * mesh.NumPoints(), 0.0);
  for (std::size_t t = 0; t < triangles; ++t) {
    const double nx = normals[3 * t], ny = normals[3 * t + 1], nz = normals[3 * t + 2];
    const double area = std::sqrt(nx * nx + ny * ny + nz * nz);
    for (std::size_t k = 0; k < 3; ++k) {
      double* s = &sums[5 * std::size_t{mesh.Triangles[3 * t + k]}];
      s[0] += nx;
      s[1] += ny;
      s[2] += nz;
      // Here area is twice the triangle's area, as in s[4], so the factor cancels when Balance
      // divides the two.
      s[3] += area * depth[t];
      s[4] += area;
    }
  }
  return sums;
}

double SurfaceFit::Balance(SurfaceMesh& mesh, const std::vector<double>& sums, double voxel) {
  const double limit = 0.5 * voxel;
  double largest = 0.0;
  for (std::size_t v = 0; v < mesh.NumPoints(); ++v) {
    const double* s = &sums[5 * v];
    const double length = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    // Skips vertices without triangles, whose sums are zero, and those whose triangle normals
    // cancel out, which leave no direction to move in.
    if (!(length > 0.0) || !(s[4] > 0.0)) {
      continue;
    }
    // A positive mean depth moves the vertex outward along the summed normal, a negative one
    // inward. With voxel 0.2, a mean of 0.03 is used as it is and 0.3 becomes 0.1.
    const double d = std::max(-limit, std::min(limit, s[3] / s[4]));
    largest = std::max(largest, std::fabs(d));
    for (std::size_t c = 0; c < 3; ++c) {
      mesh.Points[3 * v + c] += static_cast<float>(d * s[c] / length);
    }
  }
  return largest;
}

double SurfaceFit::LargestDeviation(const SurfaceMesh& mesh, const openvdb::FloatGrid& grid,
                                    double voxel) {
  // The maximum does not depend on how the ranges are split or joined, so the result is the same
  // for any number of threads.
  return tbb::parallel_reduce(
      tbb::blocked_range<std::size_t>(0, mesh.NumTriangles(), 4096), 0.0,
      [&](const tbb::blocked_range<std::size_t>& range, double largest) {
        const FieldProbe probe(grid, voxel);
        for (std::size_t t = range.begin(); t != range.end(); ++t) {
          double p[3][3];
          Corners(mesh, t, p);
          // Weights of the corners: each corner, each edge midpoint, the centre.
          constexpr double Weights[7][3] = {{1, 0, 0},
                                            {0, 1, 0},
                                            {0, 0, 1},
                                            {0.5, 0.5, 0},
                                            {0, 0.5, 0.5},
                                            {0.5, 0, 0.5},
                                            {1.0 / 3, 1.0 / 3, 1.0 / 3}};
          for (const auto& w : Weights) {
            double q[3];
            for (std::size_t c = 0; c < 3; ++c) {
              q[c] = w[0] * p[0][c] + w[1] * p[1][c] + w[2] * p[2][c];
            }
            largest = std::max(largest, std::fabs(probe.At(q[0], q[1], q[2])));
          }
        }
        return largest;
      },
      [](double a, double b) { return std::max(a, b); });
}

} // namespace LatticeMesh
