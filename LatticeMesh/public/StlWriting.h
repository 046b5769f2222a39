// Binary STL: an 80-byte header, the triangle count and per triangle its normal, three corners
// and a zero attribute, all little-endian.
#ifndef LATTICEMESH_STLWRITING_H
#define LATTICEMESH_STLWRITING_H

#include "LatticeMeshExport.h"
#include "SurfaceMesh.h"

#include <cstdint>
#include <string>
#include <vector>

namespace LatticeMesh {

// The bytes of mesh as a binary STL file; header is cut to 80 bytes (and must not start with
// "solid", which readers take for text STL: such a header is replaced). Throws MeshError for
// more triangles than the format counts.
LATTICEMESH_API std::vector<std::uint8_t> BinaryStlBytes(const SurfaceMesh& mesh,
                                                         const std::string& header);

} // namespace LatticeMesh

#endif
