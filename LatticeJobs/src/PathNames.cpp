/*
 * Works on output and input paths as text, and asks the file system only when two paths must be
 * told apart as files. Extension lookups go through one helper, so reading and replacing an
 * extension agree on where it starts. The two refusals return quietly when the path is acceptable
 * and throw JobError otherwise.
 */
#include "PathNames.h"

#include "JobError.h"

#include <algorithm>
#include <cctype>

#include <sys/stat.h>

namespace {

// Where the extension's dot stands, or npos when the last component has none.
std::string::size_type ExtensionDot(const std::string& path) {
  const std::string::size_type slash = path.find_last_of('/');
  const std::string::size_type dot = path.find_last_of('.');
  // A dot before the last slash belongs to a directory: "runs.v2/part" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return std::string::npos;
  }
  return dot;
}

} // namespace

namespace LatticeJobs {

std::string PathNames::Lowered(std::string text) {
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
  // plain char above 0x7F may be.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string PathNames::LoweredExtension(const std::string& path) {
  const std::string::size_type dot = ExtensionDot(path);
  // A name ending in a dot gives the same empty string as a name without one.
  return dot == std::string::npos ? std::string() : Lowered(path.substr(dot + 1));
}

std::string PathNames::WithExtension(const std::string& path, const std::string& extension) {
  const std::string::size_type dot = ExtensionDot(path);
  // The extension is appended as given, so it must bring its own dot: "a.zms" with ".vtu" becomes
  // "a.vtu".
  return (dot == std::string::npos ? path : path.substr(0, dot)) + extension;
}

void PathNames::RefuseOutputOverInput(const std::string& output,
                                      const std::vector<std::string>& inputs) {
  struct stat written {};
  // An output that cannot be looked up, as when it does not exist yet, is let through.
  if (output.empty() || ::stat(output.c_str(), &written) != 0) {
    return;
  }
  for (const std::string& input : inputs) {
    struct stat read {};
    // Device and inode together identify a file, so links and other spellings of the same path are
    // caught too. Empty inputs stand for options not given and are skipped.
    if (!input.empty() && ::stat(input.c_str(), &read) == 0 && read.st_dev == written.st_dev &&
        read.st_ino == written.st_ino) {
      std::string message = "will not write ";
      message.append(output).append(": it is the input ").append(input);
      if (input != output) {
        message.append(" under another name");
      }
      message.append(", which writing would destroy: name another output file");
      throw JobError(message);
    }
  }
}

void PathNames::RefuseOtherFormat(const std::string& output) {
  struct Format {
    const char* Extension;
    const char* Name;
  };
  static const Format others[] = {
      {"stl", "an STL mesh"},    {"3mf", "a 3MF package"}, {"vtk", "a VTK file"},
      {"svg", "an SVG picture"}, {"json", "a JSON text"},  {"obj", "an OBJ mesh"},
      {"ply", "a PLY mesh"},     {"off", "an OFF mesh"},   {"amf", "an AMF file"},
      {"step", "a STEP file"},   {"stp", "a STEP file"},   {"gcode", "G-code"}};
  const std::string extension = LoweredExtension(output);
  for (const Format& other : others) {
    // The comparison is exact on the lowered extension; a name without one, or with one not
    // listed, passes.
    if (extension == other.Extension) {
      throw JobError("will not write a lattice file as " + output + ": the name says " +
                     other.Name +
                     " (lattice files are .zms; use 'lattice mesh' or 'lattice "
                     "export' to write other formats)");
    }
  }
}

} // namespace LatticeJobs
