// ThreeMfMeshReader: the solid a 3MF file builds, as one triangle mesh.
#ifndef LATTICEDESIGN_THREEMFMESHREADER_H
#define LATTICEDESIGN_THREEMFMESHREADER_H

#include "LatticeThreeMfExport.h"
#include "TriangleMesh.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace LatticeDesign {

class LATTICETHREEMF_API ThreeMfMeshReader {
public:
  // Whether this build of the library reads 3MF files at all.
  static bool Available();

  // The triangles of every build item of the 3MF package at path, each item's mesh (or the
  // meshes of its components, with their transforms) moved by the item's transform, all in one
  // mesh. Throws DesignError naming the file when it cannot be read, is not a 3MF package, or
  // builds no mesh; and in a build without 3MF support. The mesh is not checked for being
  // closed (TriangleMesh::Check).
  static TriangleMesh ReadFile(const std::string& path);
  // The same for a package of size bytes at data; source names it in messages.
  static TriangleMesh ReadBytes(const std::uint8_t* data, std::size_t size,
                                const std::string& source);
};

} // namespace LatticeDesign

#endif
