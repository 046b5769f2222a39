// Reading a solid's triangles from a file whose extension names its format.
#ifndef LATTICEDESIGN_SOLIDFILE_H
#define LATTICEDESIGN_SOLIDFILE_H

#include "LatticeDesignExport.h"
#include "TriangleMesh.h"

#include <string>

namespace LatticeDesign {

// The triangles of the STL (.stl) or 3MF (.3mf) file at path, the extension taken in any case.
// Throws DesignError "PATH: a ROLE is read from .stl or .3mf files, not .EXT" for another
// extension, and the readers' own errors for a file they cannot read. role names what the file
// is for in that line ("solid", "part").
LATTICEDESIGN_API TriangleMesh ReadSolidFile(const std::string& path, const char* role = "solid");

} // namespace LatticeDesign

#endif
