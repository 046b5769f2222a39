// Whole-file reads for the mesh readers.
#ifndef LATTICEDESIGN_FILEBYTES_H
#define LATTICEDESIGN_FILEBYTES_H

#include <string>

namespace LatticeDesign {

class FileBytes {
public:
  // The bytes of the regular file at path. Throws DesignError ("cannot read PATH: reason").
  static std::string Read(const std::string& path);
};

} // namespace LatticeDesign

#endif
