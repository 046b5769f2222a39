// Writes a triangle mesh as a 3MF package in memory, through lib3mf 1.x: either the mesh alone as
// one mesh object, or a beam lattice object whose representation is the mesh (the beam lattice
// extension's way of saying: print this mesh, and here are the beams it came from).
//
// No lib3mf type appears here (see Lib3mfWriter.h), nor the lattice library's headers.
#ifndef LATTICE_TOOL_MESH3MFWRITER_H
#define LATTICE_TOOL_MESH3MFWRITER_H

#include "LatticeThreeMfExport.h"

#include <cstdint>
#include <vector>

class LATTICETHREEMF_API Mesh3mfWriter {
public:
  // A beam between two vertices of the beam lattice, with a radius at each end.
  struct Beam {
    std::uint32_t VertexA = 0;
    std::uint32_t VertexB = 0;
    double RadiusA = 0.0;
    double RadiusB = 0.0;
  };

  // The bytes of a 3MF package holding the mesh as its one object: points are x, y, z of each
  // vertex, triangles three vertex indices each. Throws LatticeThreeMf::ThreeMfError.
  static std::vector<std::uint8_t> MeshOnly(const std::vector<float>& points,
                                            const std::vector<std::uint32_t>& triangles);

  // The bytes of a 3MF package whose build item is a beam lattice (vertices as x, y, z triples;
  // beams with both ends at one vertex left out and counted in leftOut), its representation mesh
  // the given mesh. Throws LatticeThreeMf::ThreeMfError.
  static std::vector<std::uint8_t>
  BeamLatticeWithMesh(const std::vector<float>& vertices, const std::vector<Beam>& beams,
                      double defaultRadius, const std::vector<float>& points,
                      const std::vector<std::uint32_t>& triangles, std::uint32_t& leftOut);
};

#endif
