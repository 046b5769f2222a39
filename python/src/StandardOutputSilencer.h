// Keeps the model's messages off standard output while library calls run: the jobs library's
// capture, so that the module's calls and the jobs it runs on other threads share one buffer
// and give std::cout back once, when the last of them ends.
#ifndef LATTICEMODEL_PYTHON_STANDARDOUTPUTSILENCER_H
#define LATTICEMODEL_PYTHON_STANDARDOUTPUTSILENCER_H

#include "StandardOutputCapture.h"

using StandardOutputSilencer = LatticeJobs::StandardOutputCapture;

#endif
