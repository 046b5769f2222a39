// Reads the mesh objects of a 3MF file and their beam lattices, through lib3mf 1.x. No lib3mf
// type appears here, for the reason given in Lib3mfWriter.h.
#ifndef LATTICE_TOOL_LIB3MFREADER_H
#define LATTICE_TOOL_LIB3MFREADER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Lib3mfReader {
public:
  struct Vertex {
    float X;
    float Y;
    float Z;
  };
  struct Beam {
    std::uint32_t VertexA;
    std::uint32_t VertexB;
    double RadiusA;
    double RadiusB;
  };

  // Reads the package at path. Throws ToolError, naming the file, when it cannot be read or is
  // not a valid 3MF package.
  explicit Lib3mfReader(const std::string& path);
  ~Lib3mfReader();

  Lib3mfReader(const Lib3mfReader&) = delete;
  Lib3mfReader& operator=(const Lib3mfReader&) = delete;

  // The mesh objects, in the order of the file's resources.
  std::size_t MeshCount() const { return Meshes.size(); }
  std::uint32_t VertexCount(std::size_t mesh) const;
  std::uint32_t BeamCount(std::size_t mesh) const;
  Vertex GetVertex(std::size_t mesh, std::uint32_t index) const;
  // Both radii as the file gives them (a beam without its own radii gets the lattice's).
  Beam GetBeam(std::size_t mesh, std::uint32_t index) const;

private:
  std::string Path;
  // lib3mf handles (its PLib3MFBase*), opaque outside the source file.
  void** Model = nullptr;
  std::vector<void**> Meshes;
};

#endif
