// The tool's name for the jobs library's work on file names (extensions, outputs over inputs).
#ifndef LATTICE_TOOL_FILENAMES_H
#define LATTICE_TOOL_FILENAMES_H

#include "PathNames.h"

namespace FileNames = LatticeJobs::PathNames;

#endif
