// Writes one 3MF file holding one mesh object with a beam lattice, through lib3mf 1.x.
//
// No lib3mf type appears here: lib3mf's headers declare a global HRESULT of their own that
// clashes with the lattice library's, so they are included by Lib3mfWriter.cpp alone.
#ifndef LATTICE_TOOL_LIB3MFWRITER_H
#define LATTICE_TOOL_LIB3MFWRITER_H

#include <cstdint>
#include <string>
#include <vector>

class Lib3mfWriter {
public:
  // An empty model with one empty mesh object, placed once in the build. Throws
  // LatticeThreeMf::ThreeMfError.
  Lib3mfWriter();
  ~Lib3mfWriter();

  Lib3mfWriter(const Lib3mfWriter&) = delete;
  Lib3mfWriter& operator=(const Lib3mfWriter&) = delete;

  // Appends a vertex; vertices are numbered from 0 in the order added. 3MF keeps 32-bit floats.
  void AddVertex(float x, float y, float z);
  // Appends a beam between two vertices with a radius at each end. Returns false, adding
  // nothing, for a beam that 3MF cannot hold (both ends at one vertex); throws
  // LatticeThreeMf::ThreeMfError on any other failure.
  bool AddBeam(std::uint32_t vertexA, std::uint32_t vertexB, double radiusA, double radiusB);
  // The lattice's default radius, which the format requires even when every beam has its own.
  void SetDefaultRadius(double radius);

  // The model as the bytes of a 3MF package. lib3mf writes into memory only, so that a failing
  // file write (a full disk) never reaches it: it cannot recover from one. Throws
  // LatticeThreeMf::ThreeMfError.
  std::vector<std::uint8_t> WriteToBuffer();

private:
  // lib3mf handles (its PLib3MFBase*), opaque outside the source file.
  void** Model = nullptr;
  void** Mesh = nullptr;
};

#endif
