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

  // A placement of a mesh object in the build: the mesh (an index into the mesh objects) and the
  // affine map from its coordinates to the build's, x' = Map[0][0] x + Map[0][1] y + Map[0][2] z
  // + Map[0][3] and so on, composed through any components objects on the way.
  struct Placement {
    std::size_t Mesh;
    double Map[3][4];
  };

  // Reads the package in size bytes at data; name names it in messages. Throws
  // LatticeThreeMf::ThreeMfError, naming it, when it is not a valid 3MF package.
  Lib3mfReader(const std::uint8_t* data, std::size_t size, const std::string& name);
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
  // The radius of a mesh's beam lattice, which stands for any beam radius the file lacks.
  double LatticeRadius(std::size_t mesh) const;
  // Every placement of a mesh object by the build's items, in the build's order.
  std::vector<Placement> Placements() const;

private:
  std::string Path;
  // lib3mf handles (its PLib3MFBase*), opaque outside the source file.
  void** Model = nullptr;
  std::vector<void**> Meshes;
  std::vector<std::uint32_t> MeshIds;
};

#endif
