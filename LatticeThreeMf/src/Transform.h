// The affine maps of a 3MF build: x' = M x + t as a 3 x 4 matrix whose last column is t.
#ifndef LATTICETHREEMF_TRANSFORM_H
#define LATTICETHREEMF_TRANSFORM_H

#include <array>
#include <string>

namespace LatticeThreeMf {

using Transform = std::array<std::array<double, 4>, 3>;

constexpr Transform Identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};

// outer applied after inner: the map of a component (inner) of an object placed by outer.
Transform Compose(const Transform& outer, const Transform& inner);

// The map a transform attribute writes ("m00 m01 m02 m10 m11 m12 m20 m21 m22 m30 m31 m32", a
// point's row vector times the matrix, the last row the translation), each number kept as the
// float a 3MF reader keeps. Throws ThreeMfError unless the text is twelve finite numbers.
Transform TransformOfText(const std::string& text);

// The factor the map scales lengths by: the cube root of its volume factor.
double LengthScale(const Transform& map);

} // namespace LatticeThreeMf

#endif
