// Quadric edge collapse held to a distance field: triangles simplified, cheapest collapse first,
// as long as every triangle changed stays within a bound of the field's zero surface. The costs
// are kept per vertex in a heap; the field is asked only about the collapse about to be made.
#ifndef LATTICEMESH_EDGECOLLAPSER_H
#define LATTICEMESH_EDGECOLLAPSER_H

#include "FieldProbe.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace LatticeMesh {

namespace EdgeCollapser {

// triangles (three corners each, indexing points' x, y, z triples) with edges collapsed into one
// of their ends, least quadric error first, while every triangle changed keeps its centre and
// edge midpoints (and, with a spacing above 0, on triangles longer than twice it, points that far
// apart over them) within maxError of probe's zero surface and no normal turns by more than 60
// degrees. A vertex for which locked is true is never removed, and no collapse joins two locked
// vertices by a new edge, so a piece decimated on its own still meets its neighbours' at the
// same border edges. The triangles must form a manifold, open or closed; where a vertex joins
// two fans that cannot be held so, it and its copy stay where they are. Returns the triangles
// left, their corners among the input's indices. Stops early, returning what it has, once stop
// is set.
std::vector<std::uint32_t> Collapse(const std::vector<std::uint32_t>& triangles,
                                    const std::vector<float>& points,
                                    const std::vector<bool>& locked, const FieldProbe& probe,
                                    double maxError, double spacing, const std::atomic<bool>& stop);

} // namespace EdgeCollapser

} // namespace LatticeMesh

#endif
