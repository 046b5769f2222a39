// Voronoi generation: a stochastic lattice, its struts along the edges of the Voronoi cells of
// random seeds (or, as a variant, the edges of their Delaunay tetrahedra), the seeds spaced by a
// field so that the density follows it, filling a box or a solid.
//
// In a solid, the cells are computed over its box and clipped to it: an edge that crosses the
// surface is cut there, and on each cell face the surface crosses, the cut points are joined
// along the face, so that the struts at the skin form a closed net instead of loose stubs.
// Vertices that neighbouring cells share (equal within 1e-8 of the smallest spacing) are one
// node, so an edge shared by cells is one beam. Dangling beams are then removed until none is
// left, and every part but the largest. The same settings and seed give the same lattice.
#ifndef LATTICEDESIGN_VORONOIGENERATION_H
#define LATTICEDESIGN_VORONOIGENERATION_H

#include "LatticeDesignExport.h"
#include "MeshSolid.h"
#include "PoissonDiskSampling.h"
#include "VoronoiResult.h"
#include "VoronoiSettings.h"

#include <Interrupter.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class LatticeNBModel;

namespace LatticeDesign {

// Whether this build has Voronoi lattices (it needs voro++).
LATTICEDESIGN_API bool HaveVoronoi();
// The bytes a lattice of that many seeds needs at its peak, about: Voronoi cells have some
// 7 vertices and 14 edges per seed of their own.
LATTICEDESIGN_API std::uint64_t EstimateVoronoiBytes(std::uint64_t seeds);
// The seeds Generate would place, about, in that volume with that smallest spacing.
LATTICEDESIGN_API std::uint64_t EstimateVoronoiSeeds(double volume, double smallestSpacing);

// The lattice in the box from low to high. Throws DesignError for settings out of range
// (a spacing not positive somewhere, a radius or density not positive, a density of 1 or
// more, or one needing a radius above a fifth of the smallest spacing), and in a build without
// voro++. Progress: seeds, cells, beams.
LATTICEDESIGN_API VoronoiResult VoronoiInBox(const std::array<double, 3>& low,
                                             const std::array<double, 3>& high,
                                             const VoronoiSettings& settings,
                                             LatticeProgress::Interrupter& progress);
// The lattice in the solid, whose enclosed volume is volume (the reference for density).
// Throws as VoronoiInBox does.
LATTICEDESIGN_API VoronoiResult VoronoiInSolid(const MeshSolid& solid, double volume,
                                               const VoronoiSettings& settings,
                                               LatticeProgress::Interrupter& progress);

} // namespace LatticeDesign

#endif
