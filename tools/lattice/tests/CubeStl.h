// The closed cube the tool tests fill, mesh and check, as the ASCII STL a user's file would be.
#ifndef LATTICE_TOOL_TESTS_CUBESTL_H
#define LATTICE_TOOL_TESTS_CUBESTL_H

#include <string>

// The cube from 0 to edge along each axis: twelve triangles, each face's two facing outwards.
std::string CubeStl(double edge);

#endif
