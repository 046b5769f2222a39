// The closed mesh of many triangles the 3MF writer's tests and benchmark write and read back.
#ifndef LATTICETHREEMF_TESTS_SPHEREMESH_H
#define LATTICETHREEMF_TESTS_SPHEREMESH_H

#include <cstdint>
#include <vector>

namespace ThreeMfFixtures {

// A mesh as the writer takes it: x, y, z per vertex and three vertex indices per triangle.
struct Mesh {
  std::vector<float> Points;
  std::vector<std::uint32_t> Triangles;
};

// A closed sphere of bands from pole to pole, each of segments vertices, about offset on every
// axis: 2 * segments * (bands - 1) triangles facing outwards. Band b's ring is turned by
// turn * b segments, so that the positions are irregular floats as a mesher's are; with turn 0
// many have short decimals or none.
Mesh Sphere(int bands, int segments, double radius, float offset, double turn);

} // namespace ThreeMfFixtures

#endif
