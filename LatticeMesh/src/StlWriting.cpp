/*
 * Lays a mesh out in memory as binary STL: an 80-byte header, a 32-bit triangle count and one
 * 50-byte record per triangle. Normals are computed here from the corners, and numbers are written
 * low byte first whatever the machine's own order.
 */
#include "StlWriting.h"

#include "MeshError.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace LatticeMesh {

namespace {

// Shifting rather than copying memory fixes the byte order: 0x01020304 becomes 04 03 02 01.
void PutUint32(std::uint8_t* out, std::uint32_t value) {
  for (int byte = 0; byte < 4; ++byte) {
    out[byte] = static_cast<std::uint8_t>(value >> (8 * byte));
  }
}

void PutFloat(std::uint8_t* out, float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  PutUint32(out, bits);
}

} // namespace

std::vector<std::uint8_t> BinaryStlBytes(const SurfaceMesh& mesh, const std::string& header) {
  const std::size_t triangles = mesh.NumTriangles();
  if (triangles > std::numeric_limits<std::uint32_t>::max()) {
    throw MeshError("binary STL counts at most 4294967295 triangles");
  }
  // Two triangles take 84 + 100 = 184 bytes. The zero fill also supplies the header's padding and
  // the two attribute bytes that end each record.
  std::vector<std::uint8_t> bytes(84 + 50 * triangles, 0);
  // Readers commonly take a file that starts with "solid" for the text form of STL, so such a
  // header is replaced.
  std::string text = header.compare(0, 5, "solid") == 0 ? "binary STL" : header;
  std::memcpy(bytes.data(), text.data(), std::min<std::size_t>(text.size(), 80));
  PutUint32(&bytes[80], static_cast<std::uint32_t>(triangles));
  for (std::size_t t = 0; t < triangles; ++t) {
    std::uint8_t* record = &bytes[84 + 50 * t];
    float p[3][3];
    for (int k = 0; k < 3; ++k) {
      const std::size_t point = mesh.Triangles[3 * t + static_cast<std::size_t>(k)];
      for (int c = 0; c < 3; ++c) {
        p[k][c] = mesh.Points[3 * point + static_cast<std::size_t>(c)];
      }
    }
    const double u[3] = {double{p[1][0]} - p[0][0], double{p[1][1]} - p[0][1],
                         double{p[1][2]} - p[0][2]};
    const double v[3] = {double{p[2][0]} - p[0][0], double{p[2][1]} - p[0][1],
                         double{p[2][2]} - p[0][2]};
    double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (std::size_t c = 0; c < 3; ++c) {
      // A triangle without area has no direction, and gets a zero normal instead of a division by
      // zero.
      PutFloat(record + 4 * c, length > 0.0 ? static_cast<float>(n[c] / length) : 0.0f);
    }
    for (std::size_t k = 0; k < 3; ++k) {
      for (std::size_t c = 0; c < 3; ++c) {
        PutFloat(record + 12 + 12 * k + 4 * c, p[k][c]);
      }
    }
  }
  return bytes;
}

} // namespace LatticeMesh
