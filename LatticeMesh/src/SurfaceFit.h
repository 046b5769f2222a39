// A mesh fitted to the field it was extracted from: vertices moved onto the zero surface, the
// volume lost by flat triangles inside curved surfaces balanced, and the distance left measured.
#ifndef LATTICEMESH_SURFACEFIT_H
#define LATTICEMESH_SURFACEFIT_H

#include "SurfaceMesh.h"

#include <openvdb/openvdb.h>

#include <vector>

namespace LatticeMesh {

namespace SurfaceFit {

// Moves every vertex of points (x, y, z triples) onto grid's zero surface along the field's
// gradient: two Newton steps on the field interpolated between voxels, each at most half a voxel.
void OntoSurface(std::vector<float>& points, const openvdb::FloatGrid& grid, double voxel);

// Per vertex of mesh, five sums over its triangles: the area-weighted normal (x, y, z, twice the
// area long), the area times the triangle's mean depth below the surface (at its edge midpoints)
// and the area. Sums of two pieces that share vertices add up to those of the whole.
std::vector<double> BalanceSums(const SurfaceMesh& mesh, const openvdb::FloatGrid& grid,
                                double voxel);

// Moves every vertex of mesh along its normal by the area-weighted mean depth of its triangles
// (from sums, five per vertex), at most half a voxel: three corners moved by a triangle's depth
// move its plane by that depth. Returns the largest distance a vertex moved.
double Balance(SurfaceMesh& mesh, const std::vector<double>& sums, double voxel);

// The largest distance from grid's zero surface, as the field gives it, of mesh's vertices and
// its triangles' centres and edge midpoints.
double LargestDeviation(const SurfaceMesh& mesh, const openvdb::FloatGrid& grid, double voxel);

} // namespace SurfaceFit

} // namespace LatticeMesh

#endif
