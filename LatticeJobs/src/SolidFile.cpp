/*
 * Chooses the reader for a solid by the file's extension, ignoring case, and throws JobError for
 * anything but STL and 3MF.
 */
#include "SolidFile.h"

#include "JobError.h"
#include "StlReading.h"
#if defined(LATTICEJOBS_HAVE_THREEMF)
#include "Interrupter.h"
#include "ThreeMfReader.h"
#endif

#include <algorithm>
#include <cctype>

namespace LatticeJobs {

using LatticeDesign::ReadStl;

LatticeDesign::TriangleMesh ReadSolidFile(const std::string& path, const char* role,
                                          const std::function<void(const std::string&)>& warn) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  std::string extension;
  // The dot counts only behind the last slash, so a dotted directory name is not taken for an
  // extension.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    extension = path.substr(dot + 1);
  }
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == "stl") {
    // This branch does not use warn, so an STL file reports nothing through it.
    return ReadStl(path);
  }
  if (extension == "3mf") {
#if defined(LATTICEJOBS_HAVE_THREEMF)
    // The reader takes an interrupter and this function is given none, hence a local one.
    LatticeProgress::Interrupter quiet;
    return LatticeThreeMf::ReadSolid(path, quiet, warn);
#else
    (void)warn;
    throw JobError(path + ": this build reads no 3MF files (it was made without lib3mf)");
#endif
  }
  throw JobError(path + ": a " + role + " is read from .stl or .3mf files, not ." + extension);
}

} // namespace LatticeJobs
