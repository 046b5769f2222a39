// The small text work on file names and option words that the commands share.
#ifndef LATTICEJOBS_PATHNAMES_H
#define LATTICEJOBS_PATHNAMES_H

#include "LatticeJobsExport.h"

#include <string>
#include <vector>

namespace LatticeJobs::PathNames {

// The text in lower case (ASCII letters only).
LATTICEJOBS_API std::string Lowered(std::string text);
// The extension of the path's last component, without its dot and in lower case; empty when it
// has none.
LATTICEJOBS_API std::string LoweredExtension(const std::string& path);
// The path with its last component's extension (if any) replaced by extension (with its dot).
LATTICEJOBS_API std::string WithExtension(const std::string& path, const std::string& extension);

// Throws JobError when output names the same file as one of inputs (the same device and
// inode, through symbolic and hard links alike): writing it would destroy the input. Empty
// inputs and outputs that do not exist yet pass.
LATTICEJOBS_API void RefuseOutputOverInput(const std::string& output,
                                           const std::vector<std::string>& inputs);
// Throws JobError when the extension of output, a lattice file to write, names another format
// a lattice tool reads or writes (.stl, .3mf, .vtk, .svg, .json, ...): such a file would not be
// what its name says. Other extensions, and none, pass.
LATTICEJOBS_API void RefuseOtherFormat(const std::string& output);
} // namespace LatticeJobs::PathNames

#endif
