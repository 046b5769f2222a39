// STL reading: triangle meshes from STL files, binary or ASCII.
#ifndef LATTICEDESIGN_STLREADING_H
#define LATTICEDESIGN_STLREADING_H

#include "LatticeDesignExport.h"
#include "TriangleMesh.h"

#include <string>

namespace LatticeDesign {

// The mesh the bytes of an STL file hold, with corners at exactly equal coordinates merged
// into one vertex. Binary files are told from ASCII ones by their size: a binary file is 84
// bytes plus 50 per triangle its header counts; anything else must be ASCII ("solid" ...
// "endsolid"). Throws DesignError, its message starting with source, for bytes that are
// neither (a binary header that counts more triangles than the bytes hold is refused before
// anything is allocated for them). The mesh is not checked for being closed
// (TriangleMesh::Check).
LATTICEDESIGN_API TriangleMesh ParseStl(const std::string& bytes, const std::string& source);

// ParseStl on the contents of the file at path. Throws DesignError naming the file when it
// cannot be read.
LATTICEDESIGN_API TriangleMesh ReadStl(const std::string& path);

} // namespace LatticeDesign

#endif
