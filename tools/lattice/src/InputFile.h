// The tool's name for the jobs library's checks on a file about to be read.
#ifndef LATTICE_TOOL_INPUTFILE_H
#define LATTICE_TOOL_INPUTFILE_H

#include "InputFiles.h"

namespace InputFile = LatticeJobs::InputFiles;

#endif
