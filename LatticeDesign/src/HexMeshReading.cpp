/*
 * Reads a hexahedral mesh by file type: the lowercased extension of the path picks the parser, and
 * the path itself goes along as the source name for error messages. Reading from disk and parsing
 * bytes are separate steps, so bytes already in memory can enter at the second.
 */
#include "HexMeshReading.h"

#include "AbaqusMeshParser.h"
#include "DesignError.h"
#include "FileBytes.h"
#include "GmshMeshParser.h"
#include "VtkMeshParser.h"

#include <algorithm>
#include <cctype>

namespace LatticeDesign {

namespace {

std::string Extension(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a folder: "runs.v2/mesh" has no extension, while
  // "runs.v2/mesh.MSH" gives "msh".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return {};
  }
  std::string extension = path.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

} // namespace

HexMesh ReadHexMesh(const std::string& path) {
  const std::string extension = Extension(path);
  // Checked before the read, so an unsupported file is refused without loading its bytes.
  if (extension != "msh" && extension != "inp" && extension != "vtk" && extension != "vtu") {
    throw DesignError(
        path + ": a hexahedral mesh is read from .msh, .inp, .vtk or .vtu files, not " +
        (extension.empty() ? std::string("a file without extension") : "." + extension));
  }
  return ParseHexMesh(FileBytes::Read(path), extension, path);
}

HexMesh ParseHexMesh(const std::string& bytes, const std::string& extension,
                     const std::string& source) {
  // The comparisons are exact: the extension must come in lower case and without its dot.
  if (extension == "msh") {
    return GmshMeshParser::Parse(bytes, source);
  }
  if (extension == "inp") {
    return AbaqusMeshParser::Parse(bytes, source);
  }
  if (extension == "vtk") {
    return VtkMeshParser::ParseLegacy(bytes, source);
  }
  if (extension == "vtu") {
    return VtkMeshParser::ParseXml(bytes, source);
  }
  throw DesignError(source + ": unknown mesh format '" + extension + "' (msh, inp, vtk or vtu)");
}

std::string OtherElementsText(const HexMesh& mesh) {
  std::string text;
  for (const auto& entry : mesh.OtherElements) {
    // Entries are joined as "name: count, name: count"; an empty map gives an empty text.
    text += (text.empty() ? "" : ", ") + entry.first + ": " + std::to_string(entry.second);
  }
  return text;
}

} // namespace LatticeDesign
