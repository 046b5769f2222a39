/*
 * Finds, lowers and replaces the extension of a path's last component.
 */
#include "FileNames.h"

#include <algorithm>
#include <cctype>

namespace {

// Where the extension's dot stands, or npos when the last component has none.
std::string::size_type ExtensionDot(const std::string& path) {
  const std::string::size_type slash = path.find_last_of('/');
  const std::string::size_type dot = path.find_last_of('.');
  // In "v1.2/part" the last dot belongs to the folder, so the name has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return std::string::npos;
  }
  return dot;
}

} // namespace

std::string FileNames::Lowered(std::string text) {
  // std::tolower is undefined for negative values other than EOF, hence the unsigned char.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string FileNames::LoweredExtension(const std::string& path) {
  const std::string::size_type dot = ExtensionDot(path);
  return dot == std::string::npos ? std::string() : Lowered(path.substr(dot + 1));
}

std::string FileNames::WithExtension(const std::string& path, const std::string& extension) {
  const std::string::size_type dot = ExtensionDot(path);
  // The extension brings its own dot: "part.stl" with ".3mf" gives "part.3mf", and "part" gives
  // the same.
  return (dot == std::string::npos ? path : path.substr(0, dot)) + extension;
}
