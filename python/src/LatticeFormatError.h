// The error of lattice data that cannot be read: LatticeFormatError, a ValueError, in Python.
#ifndef LATTICEMODEL_PYTHON_LATTICEFORMATERROR_H
#define LATTICEMODEL_PYTHON_LATTICEFORMATERROR_H

#include <stdexcept>
#include <string>

// Thrown for bytes or a file that do not hold one whole lattice stream: not a stream, another
// format version, damaged, cut short, or followed by more values. The message says which.
class LatticeFormatError : public std::runtime_error {
public:
  explicit LatticeFormatError(const std::string& message) : std::runtime_error(message) {}
};

#endif
