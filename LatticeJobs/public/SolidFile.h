// Reading a solid's triangles from a file whose extension names its format.
#ifndef LATTICEJOBS_SOLIDFILE_H
#define LATTICEJOBS_SOLIDFILE_H

#include "LatticeJobsExport.h"
#include "TriangleMesh.h"

#include <string>

namespace LatticeJobs {

// The triangles of the STL (.stl) or 3MF (.3mf) file at path, the extension taken in any case.
// Throws JobError "PATH: a ROLE is read from .stl or .3mf files, not .EXT" for another
// extension, and the readers' own errors (LatticeDesign::DesignError) for a file they cannot
// read. role names what the file is for in that line ("solid", "part").
LATTICEJOBS_API LatticeDesign::TriangleMesh ReadSolidFile(const std::string& path,
                                                          const char* role = "solid");

} // namespace LatticeJobs

#endif
