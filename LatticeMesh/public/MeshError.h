// The exception every failure of the mesh library throws, its message saying what went wrong.
#ifndef LATTICEMESH_MESHERROR_H
#define LATTICEMESH_MESHERROR_H

#include "LatticeMeshExport.h"

#include <stdexcept>
#include <string>

namespace LatticeMesh {

class LATTICEMESH_API MeshError : public std::runtime_error {
public:
  // An error with a message fit to show the user as it is.
  explicit MeshError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace LatticeMesh

#endif
