/*
 * Picks the mesh reader for a solid by the extension of its path, compared in lower case, and
 * refuses other extensions with a DesignError that names the role.
 */
#include "SolidFile.h"

#include "DesignError.h"
#include "StlReader.h"
#include "ThreeMfMeshReader.h"

#include <algorithm>
#include <cctype>

namespace LatticeDesign {

TriangleMesh ReadSolidFile(const std::string& path, const char* role) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  std::string extension;
  // A dot before the last slash belongs to a folder: "v1.2/part" leaves the extension empty and
  // ends in the throw.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    extension = path.substr(dot + 1);
  }
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == "stl") {
    return StlReader::ReadFile(path);
  }
  if (extension == "3mf") {
    return ThreeMfMeshReader::ReadFile(path);
  }
  throw DesignError(path + ": a " + role + " is read from .stl or .3mf files, not ." + extension);
}

} // namespace LatticeDesign
