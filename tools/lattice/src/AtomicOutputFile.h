// The tool's name for the jobs library's output file, which appears whole or not at all.
#ifndef LATTICE_TOOL_ATOMICOUTPUTFILE_H
#define LATTICE_TOOL_ATOMICOUTPUTFILE_H

#include "OutputFile.h"

using AtomicOutputFile = LatticeJobs::OutputFile;

#endif
