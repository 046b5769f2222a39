/*
 * Combines, parses and measures affine maps stored as the top three rows of a 4 x 4 matrix, whose
 * last row is taken to be 0 0 0 1.
 */
#include "Transform.h"

#include "ThreeMfError.h"

#include <cmath>
#include <cstdlib>

namespace LatticeThreeMf {

Transform Compose(const Transform& outer, const Transform& inner) {
  Transform result{};
  for (std::size_t row = 0; row < 3; ++row) {
    for (std::size_t column = 0; column < 4; ++column) {
      // The implied last row adds outer's translation to the fourth column alone; the other
      // columns get only the 3 x 3 product.
      double sum = column == 3 ? outer[row][3] : 0.0;
      for (std::size_t k = 0; k < 3; ++k) {
        sum += outer[row][k] * inner[k][column];
      }
      result[row][column] = sum;
    }
  }
  return result;
}

Transform TransformOfText(const std::string& text) {
  double values[12];
  const char* at = text.c_str();
  for (double& value : values) {
    char* end = nullptr;
    value = std::strtod(at, &end);
    if (end == at || !std::isfinite(value)) {
      throw ThreeMfError("a transform is not twelve finite numbers (\"" + text.substr(0, 64) +
                         "\")");
    }
    value = static_cast<float>(value);
    at = end;
  }
  while (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r') {
    ++at;
  }
  if (*at != '\0') {
    throw ThreeMfError("a transform is not twelve finite numbers (\"" + text.substr(0, 64) + "\")");
  }
  Transform map{};
  for (std::size_t row = 0; row < 3; ++row) {
    for (std::size_t column = 0; column < 3; ++column) {
      // The text is in row-vector order, so the matrix is transposed here: the second number,
      // values[1], lands in map[1][0].
      map[row][column] = values[3 * column + row];
    }
    map[row][3] = values[9 + row];
  }
  return map;
}

double LengthScale(const Transform& map) {
  const double determinant = map[0][0] * (map[1][1] * map[2][2] - map[1][2] * map[2][1]) -
                             map[0][1] * (map[1][0] * map[2][2] - map[1][2] * map[2][0]) +
                             map[0][2] * (map[1][0] * map[2][1] - map[1][1] * map[2][0]);
  // The absolute value lets a mirroring map count too: scaling by 2 with one axis flipped gives
  // -8, hence 2.
  return std::cbrt(std::fabs(determinant));
}

} // namespace LatticeThreeMf
