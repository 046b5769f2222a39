// What lib3mf itself reads from a package's bytes, for checking this library's packages with
// code it shares nothing with. Kept apart from the lattice headers: lib3mf's declare a global
// HRESULT that clashes with theirs.
#ifndef LATTICETHREEMF_TESTS_LIB3MFREADBACK_H
#define LATTICETHREEMF_TESTS_LIB3MFREADBACK_H

#include <cstdint>
#include <string>
#include <vector>

struct Lib3mfReadBack {
  struct Beam {
    std::uint32_t A = 0;
    std::uint32_t B = 0;
    double RadiusA = 0.0;
    double RadiusB = 0.0;
  };
  // A mesh object: its vertices (x, y, z each), triangles (three corners each), beams, the
  // beam lattice's radius and the id of its representation mesh (0 for none).
  struct Object {
    std::uint32_t Id = 0;
    std::vector<float> Points;
    std::vector<std::uint32_t> Triangles;
    std::vector<Beam> Beams;
    double Radius = 0.0;
    std::uint32_t Representation = 0;
  };
  std::vector<Object> Objects;
  // The objects the build items name, in order.
  std::vector<std::uint32_t> Built;
  // Whether lib3mf read the package at all.
  bool Read = false;

  static Lib3mfReadBack Of(const std::string& bytes);
};

#endif
