// Reading a solid's triangles from a file whose extension names its format.
#ifndef LATTICEJOBS_SOLIDFILE_H
#define LATTICEJOBS_SOLIDFILE_H

#include "LatticeJobsExport.h"
#include "TriangleMesh.h"

#include <functional>
#include <string>

namespace LatticeJobs {

// The triangles of the STL (.stl) or 3MF (.3mf) file at path, the extension taken in any case;
// a 3MF package counted and bounded before it is expanded. What the reader passes over (a 3MF
// package naming a part it does not hold) goes to warn as it is found, one line naming the
// file (an empty warn drops it). Throws JobError "PATH: a ROLE is read from .stl or .3mf files,
// not .EXT" for another extension, the readers' own errors (LatticeDesign::DesignError) for a
// file they cannot read, and LatticeMemory::InsufficientMemory for a 3MF build too large for
// the memory available. role names what the file is for in that line ("solid", "part").
LATTICEJOBS_API LatticeDesign::TriangleMesh
ReadSolidFile(const std::string& path, const char* role = "solid",
              const std::function<void(const std::string&)>& warn = {});

} // namespace LatticeJobs

#endif
