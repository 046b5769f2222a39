/*
 * Writes warnings in order to standard error; an empty list prints nothing.
 */
#include "LatticeFile.h"

#include <iostream>

void LatticeFile::Warn(const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) {
    std::cerr << "lattice: warning: " << warning << '\n';
  }
}
