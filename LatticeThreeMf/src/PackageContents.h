// PackageContents: a 3MF package read once, for a lattice or for a solid: its relationships
// checked against its parts (those naming a missing part dropped, each with a warning), its
// census taken and the expanded size bounded before anything is expanded, its mesh objects read
// by lib3mf, and every placement of a mesh by the build composed from the census's items and
// components (the one composition of build-item and component transforms).
#ifndef LATTICETHREEMF_PACKAGECONTENTS_H
#define LATTICETHREEMF_PACKAGECONTENTS_H

#include "ThreeMfCensus.h"
#include "Transform.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace LatticeThreeMf {

class PackageContents {
public:
  // What the package is read as: the memory bound differs (nodes and beams, or triangles).
  enum class Use { Lattice, Solid };

  struct Beam {
    std::uint32_t VertexA;
    std::uint32_t VertexB;
    double RadiusA;
    double RadiusB;
  };
  // A mesh object's elements as lib3mf read them.
  struct Mesh {
    std::vector<float> Points;
    std::vector<std::uint32_t> Triangles;
    std::vector<Beam> Beams;
    // The beam lattice's radius, which stands for any beam radius the file lacks.
    double LatticeRadius = 0.0;
  };
  // A placement of a mesh object by the build: the mesh (an index into the mesh objects) and
  // the map from its coordinates to the build's, composed through the components on the way.
  struct Placement {
    std::size_t Mesh;
    Transform Map;
  };

  // Reads the package; name names it in messages. Throws ThreeMfError ("NAME: not a readable
  // 3MF file (...)", "NAME: the build names object ID, ...") and
  // LatticeMemory::InsufficientMemory (naming the counts) when reading it as use would not fit
  // in the memory available.
  // Each relationship dropped is sent to warn at once: "NAME: the package names the part
  // /PART, which it does not hold; the model is read without it".
  PackageContents(std::vector<std::uint8_t> package, const std::string& name, Use use,
                  const std::function<void(const std::string&)>& warn);
  ~PackageContents();
  PackageContents(const PackageContents&) = delete;
  PackageContents& operator=(const PackageContents&) = delete;

  const ThreeMfCensus& Census() const { return Counts; }

  // The mesh objects, in the order of the file's resources.
  std::size_t MeshCount() const;
  // The elements of a mesh object, read from lib3mf when first asked for and kept.
  const Mesh& MeshAt(std::size_t mesh) const;
  // The vertex, beam and triangle counts of a mesh object, without reading its elements.
  std::uint64_t VertexCount(std::size_t mesh) const;
  std::uint64_t BeamCount(std::size_t mesh) const;
  std::uint64_t TriangleCount(std::size_t mesh) const;
  // Every placement of a mesh object by the build items, in the build's order.
  const std::vector<Placement>& Placements() const { return Placed; }

private:
  struct Lib3mf;
  std::string Name;
  ThreeMfCensus Counts;
  std::unique_ptr<Lib3mf> Model;
  std::vector<Placement> Placed;
};

} // namespace LatticeThreeMf

#endif
