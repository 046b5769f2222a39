// Reads the beam lattices of a 3MF package into one plain lattice.
#ifndef LATTICE_TOOL_LATTICE3MFIMPORTER_H
#define LATTICE_TOOL_LATTICE3MFIMPORTER_H

#include "LatticeThreeMfExport.h"
#include "ThreeMfRelationships.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class LatticeNBModel;

class LATTICETHREEMF_API Lattice3mfImporter {
public:
  struct Report {
    // Placements in the build of mesh objects with beams, each read once.
    std::size_t Meshes = 0;
    // Mesh objects with beams that no build item places, left out.
    std::size_t UnplacedMeshes = 0;
    // Beams the model refused because another beam already joins the same two nodes.
    std::uint32_t DuplicateBeams = 0;
    // Beam radii in the file that lib3mf reads as the lattice's radius (NaN, negative or at
    // least a billion), and radii of zero, which it keeps.
    std::uint64_t ReplacedRadii = 0;
    std::uint64_t ZeroRadii = 0;
    // Nodes whose coordinates are not finite.
    std::uint64_t NonFiniteNodes = 0;
  };

  // Every placement of a mesh object with beams by the build (a build item, through any
  // components objects) gives all the mesh's vertices as nodes, mapped by the placement's
  // transform, and its beams as beams (end 1 as the start, with its radius, scaled by the cube
  // root of the transform's volume factor); node ids and beam ids count from 0 in build order.
  // Positions and radii come back as the decimals the file holds (3MF keeps floats). The package
  // is counted (ThreeMfCensus) before lib3mf expands it, and relationships naming parts it does
  // not hold are dropped with a warning (ThreeMfRelationships). Throws LatticeThreeMf::ThreeMfError
  // when the file is missing or not a regular file, is not a readable 3MF package, is too large for
  // the memory available, holds no placed beam lattice, or has a beam at a vertex it lacks.
  static std::unique_ptr<LatticeNBModel> Read(const std::string& path, Report& report);

  // The bytes of the package at path, for readers of 3MF solids: counted (ThreeMfCensus), with
  // LatticeThreeMf::ThreeMfError or LatticeMemory::InsufficientMemory, naming the counts, when
  // reading it as a solid would not fit in the memory available; relationships naming parts the
  // package does not hold (a thumbnail some writers name and leave out) dropped with a warning on
  // standard error (ThreeMfRelationships).
  static std::vector<std::uint8_t> SolidPackage(const std::string& path);
  // The same for a package already in memory, without printing: the checked package and the
  // targets of the relationships dropped. name names it in messages.
  static ThreeMfRelationships::Repaired SolidPackage(std::vector<std::uint8_t> package,
                                                     const std::string& name);

  // The same for a package already in memory; name names it in messages.
  static std::unique_ptr<LatticeNBModel> Read(const std::uint8_t* data, std::size_t size,
                                              const std::string& name, Report& report);
};

#endif
