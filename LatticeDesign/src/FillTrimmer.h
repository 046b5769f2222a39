// FillTrimmer: the pieces of a lattice beam that lie inside a fill's solid, cut where the beam
// crosses the surface; each cut end takes the radius the beam has there (linear between its
// ends), or the settings' NodeRadius at that point where it is set.
#ifndef LATTICEDESIGN_FILLTRIMMER_H
#define LATTICEDESIGN_FILLTRIMMER_H

#include "FillResult.h"
#include "FillSides.h"
#include "SolidFilling.h"

#include <cstdint>
#include <vector>

namespace LatticeDesign {

class FillTrimmer {
public:
  using Point = FillFrame::Point;
  using Side = FillSides::Side;

  FillTrimmer(const FillSides& sides, const FillSettings& settings, FillResult& result)
      : Sides(sides), Settings(settings), Result(result) {}

  // Keeps the pieces of the beam from node a to node b (of a block: world and side by node)
  // that lie inside the solid, with radiusA and radiusB at its ends and cutCount crossings of
  // the surface at the parameters cut; pieces under the settings' MinLength, and stubs (a cut
  // end) under their MinStubLength, are left out. resultId holds each block node's id in the
  // result, or the largest number, and gains the ends it adds.
  void Trim(std::uint32_t a, std::uint32_t b, double radiusA, double radiusB, const double* cut,
            std::uint32_t cutCount, const std::vector<Point>& world, const std::vector<Side>& side,
            std::vector<std::uint32_t>& resultId);

private:
  double RadiusAt(const Point& p, double own) const;
  std::uint32_t NodeAt(std::uint32_t a, std::uint32_t b, double t, const Point& pa, const Point& pb,
                       std::vector<std::uint32_t>& resultId);

  const FillSides& Sides;
  const FillSettings& Settings;
  FillResult& Result;
};

} // namespace LatticeDesign

#endif
