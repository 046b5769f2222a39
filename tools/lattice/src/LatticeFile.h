// What the jobs say of the lattice files they read, as the tool prints it.
#ifndef LATTICE_TOOL_LATTICEFILE_H
#define LATTICE_TOOL_LATTICEFILE_H

#include <string>
#include <vector>

class LatticeFile {
public:
  // Prints each of a job's warnings as "lattice: warning: LINE" on standard error.
  static void Warn(const std::vector<std::string>& warnings);
};

#endif
