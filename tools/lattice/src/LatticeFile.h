// Lattice files: one lattice, written with LatticeStreamServices into a ZURMathStream and saved
// with the stream's own file encoding (extension .zms).
#ifndef LATTICE_TOOL_LATTICEFILE_H
#define LATTICE_TOOL_LATTICEFILE_H

#include <memory>
#include <string>

class LatticeNBModel;

class LatticeFile {
public:
  // Reads the lattice in path into a new model of the kind the file holds. Throws ToolError,
  // naming the file, when it is missing, unreadable, not a lattice file or damaged. Beam entries
  // that the model refuses (they name a node the file does not hold) are dropped with one warning
  // line on standard error instead of the library's messages on standard output.
  static std::unique_ptr<LatticeNBModel> Load(const std::string& path);

  // Writes the lattice to path, beside it first and then renamed into place. Throws ToolError.
  static void Save(const LatticeNBModel& lattice, const std::string& path);
};

#endif
