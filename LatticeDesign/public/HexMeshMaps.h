// HexMeshMaps: hexahedral meshes of simple shapes built without a mesh file, for conformal
// lattices that follow a cylinder, a sphere or a curved slab. Every mesh is built by its
// parametric grid, so nodes where the grid closes on itself (the cylinder's seam at 2 pi, the
// sphere's patch borders) are one node, and the hexahedra are right-handed.
#ifndef LATTICEDESIGN_HEXMESHMAPS_H
#define LATTICEDESIGN_HEXMESHMAPS_H

#include "HexMesh.h"
#include "LatticeDesignExport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace LatticeDesign {
namespace HexMeshMaps {

// The annulus from innerRadius to outerRadius around the z axis, z from 0 to height, in
// radial x angular x axial hexahedra; u runs along r, v along theta, w along z. With an inner
// radius of 0, the solid cylinder as an O-grid: a square core of (around / 4)^2 cells, its
// half-side 0.4 of the radius, inside a ring of radial x around cells out to the circle (around
// a multiple of 4). Throws DesignError unless 0 <= innerRadius < outerRadius, height > 0 (all
// finite), the counts are at least 1 (3 around; 4 and a multiple of 4 for the solid cylinder)
// and the mesh stays below 2^31 nodes.
LATTICEDESIGN_API HexMesh Cylinder(double innerRadius, double outerRadius, double height,
                                   std::uint32_t radial, std::uint32_t around, std::uint32_t axial);

// The spherical shell from innerRadius to outerRadius about the origin, as six patches of a
// cube projected onto the sphere (equal angles), each patch perPatch x perPatch hexahedra
// around and `radial` through the shell; w runs outwards. Throws DesignError for radii not
// 0 < inner < outer (finite) or counts below 1.
LATTICEDESIGN_API HexMesh SphereShell(double innerRadius, double outerRadius,
                                      std::uint32_t perPatch, std::uint32_t radial);

// The slab between two height fields over the rectangle [x0, x1] x [y0, y1]: z from
// lower(x, y) to upper(x, y), both expressions of x and y (FieldExpression's language), in
// nx x ny x nz hexahedra. Throws DesignError for an expression that does not parse, a
// rectangle or count out of range, and naming the point where upper is not above lower.
LATTICEDESIGN_API HexMesh BetweenSurfaces(const std::string& lower, const std::string& upper,
                                          double x0, double x1, double y0, double y1,
                                          std::uint32_t nx, std::uint32_t ny, std::uint32_t nz);

// The space between two matching quad grids of (nu + 1) x (nv + 1) points each (u fastest), the
// lower and the upper surface, in nu x nv x layers hexahedra: each column of nodes runs straight
// from a lower point to the upper point of the same (u, v). Throws DesignError when a grid does
// not hold (nu + 1) x (nv + 1) points, a coordinate is not finite, or a count is below 1; a
// grid pair that makes inverted hexahedra is refused by CheckConformal.
LATTICEDESIGN_API HexMesh BetweenGrids(const std::vector<HexMesh::Point>& lower,
                                       const std::vector<HexMesh::Point>& upper, std::uint32_t nu,
                                       std::uint32_t nv, std::uint32_t layers);

// The box from (x0, y0, z0) to (x1, y1, z1) in nx x ny x nz equal hexahedra, nodes numbered x
// fastest, then y, then z.
LATTICEDESIGN_API HexMesh Box(const HexMesh::Point& low, const HexMesh::Point& high,
                              std::uint32_t nx, std::uint32_t ny, std::uint32_t nz);

} // namespace HexMeshMaps
} // namespace LatticeDesign

#endif
