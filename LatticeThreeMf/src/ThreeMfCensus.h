// A count of what a 3MF package holds and how its build places it, taken from its bytes before
// lib3mf reads them: the zip directory is walked and every model part inflated piece by piece
// and scanned for its elements, so that a model too large for the memory available is refused
// before anything is expanded, values that lib3mf would replace without a word can be
// reported, and the placements (build items and components, with their transforms) are known
// without lib3mf, which registers each one in a list it searches whole (quadratic in their
// number).
#ifndef LATTICETHREEMF_THREEMFCENSUS_H
#define LATTICETHREEMF_THREEMFCENSUS_H

#include "Transform.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace LatticeThreeMf {

class ThreeMfCensus {
public:
  // Elements of every model part (an entry whose name ends in .model) of the package.
  std::uint64_t Vertices = 0;
  std::uint64_t Beams = 0;
  std::uint64_t Triangles = 0;
  // Beam radius attributes (r1, r2) that lib3mf replaces by the lattice's radius (NaN, below
  // zero, or at least LargestRadius), and those that are zero, which it keeps.
  std::uint64_t ReplacedRadii = 0;
  std::uint64_t ZeroRadii = 0;

  // lib3mf's bound on a beam radius.
  static constexpr double LargestRadius = 1e9;
  // The same elements as the build places them, every component expanded: an object placed by
  // two build items, or by a component of an object placed four times, counts two or four times.
  // Saturating at 2^64 - 1. Counted once every part is scanned (0 while Complete is false).
  std::uint64_t PlacedVertices = 0;
  std::uint64_t PlacedBeams = 0;
  std::uint64_t PlacedTriangles = 0;
  // The placements of mesh objects the build makes, counted the same way.
  std::uint64_t PlacedMeshes = 0;

  // A reference to an object, by its id as written, under a transform: a build item or a
  // component.
  struct Reference {
    std::string Object;
    Transform Map = Identity;
  };
  // An object: its own elements (vertices, beams, triangles), whether it is a mesh, and the
  // references of its components.
  struct Object {
    std::uint64_t Own[3] = {0, 0, 0};
    bool Mesh = false;
    std::vector<Reference> Components;
  };
  // Every object of the model parts by id, and the build items in order.
  std::map<std::string, Object> Objects;
  std::vector<Reference> Items;
  // Build items and components, and where each lies in its model part as inflated (from its
  // '<' to just past its end), by part name as written in the zip directory.
  std::uint64_t PlacingElements = 0;
  std::map<std::string, std::vector<std::pair<std::uint64_t, std::uint64_t>>> PlacingRanges;

  // The bytes of the model parts once inflated.
  std::uint64_t ModelBytes = 0;
  // False when counting stopped early, the model being too large already.
  bool Complete = true;

  // Counts the package in size bytes at data, stopping as soon as the count shows the model
  // needs more memory than LatticeMemory::AvailableBytes() (the figures are then a lower bound).
  // Throws ThreeMfError, with a reason and without a file name, when the bytes are not a zip
  // archive this reader can walk (a damaged directory, an entry outside the data, a compression
  // other than stored or deflated, bad deflate data), when a transform is not twelve numbers,
  // or when components lead back to their own object.
  static ThreeMfCensus Of(const std::uint8_t* data, std::size_t size);

  // The memory reading this model with lib3mf and building the lattice of every placement
  // takes, roughly.
  std::uint64_t MemoryNeeded() const;
  // The same for reading it as one solid of every placed triangle.
  std::uint64_t SolidMemoryNeeded() const;
};

} // namespace LatticeThreeMf

#endif
