// A failure the user has to act on (a bad value, a missing or damaged file). The tool prints its
// message as one line on standard error and exits with a non-zero status.
#ifndef LATTICE_TOOL_TOOLERROR_H
#define LATTICE_TOOL_TOOLERROR_H

#include <stdexcept>

class ToolError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

#endif
