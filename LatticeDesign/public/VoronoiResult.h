// A Voronoi lattice with its seeds, radius, volumes, density and what cleaning removed.
#ifndef LATTICEDESIGN_VORONOIRESULT_H
#define LATTICEDESIGN_VORONOIRESULT_H

#include <cstdint>
#include <memory>

class LatticeNBModel;

namespace LatticeDesign {

// What a Voronoi lattice is, besides its lattice.
struct VoronoiResult {
  std::unique_ptr<LatticeNBModel> Lattice;
  std::uint64_t Seeds = 0;
  // The one radius every beam has.
  double Radius = 0.0;
  // The volume density is taken against (the solid's or the box's), the struts' volume (each
  // beam a cylinder of its length: where beams meet, their overlap is counted once per beam),
  // the solid's volume (overlaps counted once, as LatticeMeasures counts it) and the relative
  // density, SolidVolume / ReferenceVolume.
  double ReferenceVolume = 0.0;
  double StrutVolume = 0.0;
  double RelativeDensity = 0.0;
  double SolidVolume = 0.0;
  // What cleaning removed: dangling beams, and nodes of the parts other than the largest.
  std::uint64_t DanglingBeams = 0;
  std::uint64_t LoosePartNodes = 0;
};

} // namespace LatticeDesign

#endif
