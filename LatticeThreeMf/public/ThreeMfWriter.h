// Writing 3MF packages: a triangle mesh, a beam lattice, or a beam lattice with the mesh that
// represents it. The model part is streamed onto the output as it is formatted, on several
// threads, so that a large mesh is never held a second time as text, and a mesh is written at
// least as fast as a binary STL of it.
#ifndef LATTICETHREEMF_THREEMFWRITER_H
#define LATTICETHREEMF_THREEMFWRITER_H

#include "Interrupter.h"
#include "LatticeThreeMfExport.h"

#include <cstdint>
#include <ostream>
#include <vector>

class LatticeNBModel;

namespace LatticeThreeMf {

// How the model part is kept in the package.
enum class ModelCompression {
  // Deflated (zlib's fastest level, each chunk on its own thread): about a sixth of the text.
  Deflated,
  // As it is: for readers that take no deflated part, 1.6 times the size of a binary STL.
  Stored,
};

// How a package is written; the defaults are those of every host.
struct LATTICETHREEMF_API WriteSettings {
  ModelCompression Compression = ModelCompression::Deflated;
  // Threads that format and deflate the model part; 0 takes the hardware's, at most 8.
  unsigned Threads = 0;
};

// What was written.
struct LATTICETHREEMF_API WriteReport {
  // The package's size in bytes.
  std::uint64_t Bytes = 0;
  // Beams with both ends at one node, which 3MF cannot hold: left out of the beam lattice.
  std::uint64_t LeftOutBeams = 0;
};

// Writes a package whose one build item is a mesh object of the triangles: points holds x, y, z
// of each vertex, triangles three vertex indices each (counter-clockwise seen from outside).
// Positions are written as the shortest decimals that read back as the same floats. Throws
// ThreeMfError, before writing anything, for a corner that names no point or a position that is
// not finite or beyond 1e9 (what 3MF readers take), and on a failed write;
// LatticeProgress::Interrupted when progress asks to stop.
LATTICETHREEMF_API WriteReport WriteMesh(const std::vector<float>& points,
                                         const std::vector<std::uint32_t>& triangles,
                                         std::ostream& out, LatticeProgress::Interrupter& progress,
                                         const WriteSettings& settings = WriteSettings());

// Writes a package whose one build item is a beam lattice: the lattice's nodes as vertices, in
// vertex order, and its beams in the order of the beam list, each with its start radius at its
// start node, the lattice's default radius its largest one. Node and beam ids are not kept (a
// reader numbers them from 0). Positions and radii are written as the shortest decimals that
// read back as the same floats. Throws ThreeMfError, before writing anything, for a position
// beyond 1e9 or a position or radius that is not finite, and on a failed write;
// LatticeProgress::Interrupted when asked.
LATTICETHREEMF_API WriteReport WriteLattice(const LatticeNBModel& lattice, std::ostream& out,
                                            LatticeProgress::Interrupter& progress,
                                            const WriteSettings& settings = WriteSettings());

// The same beam lattice, its representation the mesh (the beam lattice extension's way of
// saying: print this mesh, and here are the beams it came from). The mesh is a resource of its
// own; the build item is the beam lattice.
LATTICETHREEMF_API WriteReport WriteLatticeWithMesh(
    const LatticeNBModel& lattice, const std::vector<float>& points,
    const std::vector<std::uint32_t>& triangles, std::ostream& out,
    LatticeProgress::Interrupter& progress, const WriteSettings& settings = WriteSettings());

} // namespace LatticeThreeMf

#endif
