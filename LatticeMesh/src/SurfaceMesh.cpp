/*
 * Measures a triangle mesh and reverses its winding. Volume and area are sums over the triangles,
 * taken in double precision from the float coordinates through CornerOf.
 */
#include "SurfaceMesh.h"

#include <cmath>
#include <utility>

namespace LatticeMesh {

namespace {

struct Corner {
  double X;
  double Y;
  double Z;
};

Corner CornerOf(const SurfaceMesh& mesh, std::size_t triangle, int corner) {
  const std::size_t point = mesh.Triangles[3 * triangle + static_cast<std::size_t>(corner)];
  return {mesh.Points[3 * point], mesh.Points[3 * point + 1], mesh.Points[3 * point + 2]};
}

} // namespace

// Adds the signed tetrahedra between the origin and each triangle. The result is positive when the
// triangles face out, and is independent of the origin only for a closed mesh.
double SurfaceMesh::EnclosedVolume() const {
  double sixfold = 0.0;
  for (std::size_t t = 0; t < NumTriangles(); ++t) {
    const Corner a = CornerOf(*this, t, 0);
    const Corner b = CornerOf(*this, t, 1);
    const Corner c = CornerOf(*this, t, 2);
    sixfold += a.X * (b.Y * c.Z - b.Z * c.Y) - a.Y * (b.X * c.Z - b.Z * c.X) +
               a.Z * (b.X * c.Y - b.Y * c.X);
  }
  return sixfold / 6.0;
}

double SurfaceMesh::SurfaceArea() const {
  double twice = 0.0;
  for (std::size_t t = 0; t < NumTriangles(); ++t) {
    const Corner a = CornerOf(*this, t, 0);
    const Corner b = CornerOf(*this, t, 1);
    const Corner c = CornerOf(*this, t, 2);
    const double ux = b.X - a.X, uy = b.Y - a.Y, uz = b.Z - a.Z;
    const double vx = c.X - a.X, vy = c.Y - a.Y, vz = c.Z - a.Z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    // The cross product of two edges is twice the triangle's area long.
    twice += std::sqrt(nx * nx + ny * ny + nz * nz);
  }
  return twice / 2.0;
}

// Swapping two corners turns each triangle to face the other way, which negates EnclosedVolume and
// leaves SurfaceArea unchanged.
void SurfaceMesh::Flip() {
  for (std::size_t t = 0; t < NumTriangles(); ++t) {
    std::swap(Triangles[3 * t + 1], Triangles[3 * t + 2]);
  }
}

} // namespace LatticeMesh
