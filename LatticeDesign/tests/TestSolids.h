// Solids the tests mesh themselves, mesh files written from them, and brute-force geometry over
// every triangle to check the library's answers against.
#ifndef LATTICEDESIGN_TESTS_TESTSOLIDS_H
#define LATTICEDESIGN_TESTS_TESTSOLIDS_H

#include "TriangleMesh.h"

#include <string>

namespace TestSolids {

using LatticeDesign::TriangleMesh;
using Point = TriangleMesh::Point;

// A sphere of radius r about centre, as a latitude-longitude mesh, outward triangles.
TriangleMesh Sphere(const Point& centre, double r, int rings, int segments);
// A torus about the z axis through centre: tube radius minor around a circle of radius major.
TriangleMesh Torus(const Point& centre, double major, double minor, int rings, int segments);
// The box from low to high, 12 triangles.
TriangleMesh Box(const Point& low, const Point& high);
// The mesh with every triangle's corners in the opposite order.
TriangleMesh Inverted(const TriangleMesh& mesh);
// Both meshes in one.
TriangleMesh Joined(const TriangleMesh& a, const TriangleMesh& b);

// STL files of the mesh, binary and ASCII.
std::string BinaryStl(const TriangleMesh& mesh);
std::string AsciiStl(const TriangleMesh& mesh);
// Writes bytes to path.
void WriteFile(const std::string& path, const std::string& bytes);

// The winding number of the surface around p, summed over every triangle's solid angle: about
// +-1 inside a closed mesh, 0 outside.
double WindingNumber(const TriangleMesh& mesh, const Point& p);
// The distance from p to the nearest triangle, over every triangle.
double SurfaceDistance(const TriangleMesh& mesh, const Point& p);
// Whether the open segment from a to b, less margin at each end, passes through a triangle.
bool SegmentMeetsSurface(const TriangleMesh& mesh, const Point& a, const Point& b, double margin);

} // namespace TestSolids

#endif
