/*
 * Builds a closed sphere mesh from a top pole, rings of points and a bottom pole, wound
 * counterclockwise as seen from outside, given at least 2 bands and 3 segments.
 */
#include "SphereMesh.h"

#include <cmath>

namespace ThreeMfFixtures {

Mesh Sphere(int bands, int segments, double radius, float offset, double turn) {
  Mesh mesh;
  const double pi = std::acos(-1.0);
  const float pole = static_cast<float>(radius);
  mesh.Points.insert(mesh.Points.end(), {offset, offset, offset + pole});
  for (int band = 1; band < bands; ++band) {
    const double polar = pi * band / bands;
    for (int segment = 0; segment < segments; ++segment) {
      // Each ring is turned further than the one above: turn 0.5 with 8 segments shifts ring 2 by
      // one whole segment, 45 degrees.
      const double azimuth = 2.0 * pi * (segment + turn * band) / segments;
      mesh.Points.push_back(offset +
                            static_cast<float>(radius * std::sin(polar) * std::cos(azimuth)));
      mesh.Points.push_back(offset +
                            static_cast<float>(radius * std::sin(polar) * std::sin(azimuth)));
      mesh.Points.push_back(offset + static_cast<float>(radius * std::cos(polar)));
    }
  }
  mesh.Points.insert(mesh.Points.end(), {offset, offset, offset - pole});
  // Index 0 is the top pole, so rings start at 1, and the modulo closes each ring: with 4
  // segments, ring(1, 4) is 1 and ring(2, 0) is 5.
  const auto ring = [segments](int band, int segment) {
    return static_cast<std::uint32_t>(1 + (band - 1) * segments + (segment % segments));
  };
  const auto bottom = static_cast<std::uint32_t>(mesh.Points.size() / 3 - 1);
  for (int segment = 0; segment < segments; ++segment) {
    mesh.Triangles.insert(mesh.Triangles.end(), {0, ring(1, segment), ring(1, segment + 1)});
    for (int band = 1; band + 1 < bands; ++band) {
      mesh.Triangles.insert(mesh.Triangles.end(), {ring(band, segment), ring(band + 1, segment),
                                                   ring(band + 1, segment + 1)});
      mesh.Triangles.insert(mesh.Triangles.end(), {ring(band, segment), ring(band + 1, segment + 1),
                                                   ring(band, segment + 1)});
    }
    // The two ring corners are swapped compared with the top cap, so that these triangles face
    // outward too.
    mesh.Triangles.insert(mesh.Triangles.end(),
                          {bottom, ring(bands - 1, segment + 1), ring(bands - 1, segment)});
  }
  return mesh;
}

} // namespace ThreeMfFixtures
