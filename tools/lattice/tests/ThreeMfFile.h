// 3MF files read and written with lib3mf directly, independently of the tool's own 3MF code.
// Kept apart from the lattice headers: lib3mf declares a global HRESULT that clashes with theirs.
#ifndef LATTICE_TOOL_TESTS_THREEMFFILE_H
#define LATTICE_TOOL_TESTS_THREEMFFILE_H

#include <cstdint>
#include <string>
#include <vector>

struct ThreeMfMesh {
  struct Vertex {
    float X, Y, Z;
  };
  struct Beam {
    std::uint32_t A, B;
    double RadiusA, RadiusB;
  };
  std::vector<Vertex> Vertices;
  std::vector<Beam> Beams;
  std::uint32_t Triangles = 0;
};

class ThreeMfFile {
public:
  // Every mesh object of the file; throws std::runtime_error when lib3mf cannot read it.
  static std::vector<ThreeMfMesh> Read(const std::string& path);
  // Writes a file whose only mesh object is one triangle: a 3MF file without a beam lattice.
  static void WriteTriangle(const std::string& path);
};

#endif
