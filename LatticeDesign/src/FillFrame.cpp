#include "FillFrame.h"

#include "DesignError.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace LatticeDesign {

namespace {

// Cells per block of the box: small beside any lattice worth filling, large enough that
// generating a block costs little besides its nodes and beams.
constexpr std::uint64_t BlockCellCount = 8192;
constexpr std::int64_t TileCells = 8;

} // namespace

FillFrame::FillFrame(const UnitCell& cell, const MeshSolid& solid, const FillSettings& settings) {
  Steps = cell.Denominator();
  for (std::size_t axis = 0; axis < 3; ++axis) {
    const double size = settings.CellSize[axis];
    if (!(size > 0.0) || !std::isfinite(size)) {
      std::ostringstream text;
      text << "the cell size must be a positive number, not " << size;
      throw DesignError(text.str());
    }
    if (!std::isfinite(settings.Origin[axis]) || !std::isfinite(settings.RotationDegrees[axis])) {
      throw DesignError("the origin and the rotation must be finite");
    }
    Size[axis] = size;
    Origin[axis] = settings.Origin[axis];
  }
  if (!settings.NodeRadius &&
      (!(settings.CornerRadius > 0.0) || !std::isfinite(settings.CornerRadius) ||
       !(settings.InnerRadius > 0.0) || !std::isfinite(settings.InnerRadius))) {
    throw DesignError("the radii must be positive numbers");
  }
  if (!(settings.MinLength >= 0.0) || !std::isfinite(settings.MinLength)) {
    throw DesignError("the minimum length must be a finite number, at least 0");
  }
  // Relative to the solid as well as to the cell: cells far larger than the solid must not
  // make points far outside it count as on its surface.
  const auto extent = solid.Box();
  const double solidSize = std::max(
      {extent[1][0] - extent[0][0], extent[1][1] - extent[0][1], extent[1][2] - extent[0][2]});
  Tolerance = FillTolerance * std::min({Size[0], Size[1], Size[2], solidSize});

  // Turn = Rz Ry Rx: about x first.
  const double pi = 3.14159265358979323846;
  const double ax = settings.RotationDegrees[0] * pi / 180.0;
  const double ay = settings.RotationDegrees[1] * pi / 180.0;
  const double az = settings.RotationDegrees[2] * pi / 180.0;
  const double cx = std::cos(ax), sx = std::sin(ax);
  const double cy = std::cos(ay), sy = std::sin(ay);
  const double cz = std::cos(az), sz = std::sin(az);
  Turn = {{{cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx},
           {sz * cy, sz * sy * sx + cz * cx, sz * sy * cx - cz * sx},
           {-sy, cy * sx, cy * cx}}};

  // The solid's box seen in the lattice's frame.
  const auto box = solid.Box();
  std::array<double, 3> low{}, high{};
  low.fill(std::numeric_limits<double>::max());
  high.fill(-std::numeric_limits<double>::max());
  for (int corner = 0; corner < 8; ++corner) {
    const Point p{box[corner & 1][0], box[(corner >> 1) & 1][1], box[(corner >> 2) & 1][2]};
    for (std::size_t axis = 0; axis < 3; ++axis) {
      double q = 0.0;
      for (std::size_t k = 0; k < 3; ++k) {
        q += Turn[k][axis] * (p[k] - Origin[k]);
      }
      low[axis] = std::min(low[axis], q);
      high[axis] = std::max(high[axis], q);
    }
  }
  // Whole cells per axis that the packed coordinates number.
  const std::int64_t cellLimit = CoordinateLimit / Steps;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    const double first = std::floor(low[axis] / Size[axis]);
    const double last = std::max(std::ceil(high[axis] / Size[axis]), first + 1.0);
    if (!(std::fabs(first) <= 1e15) || !(std::fabs(last) <= 1e15)) {
      // So far from the origin that a cell's number loses its units: the span would read 0.
      std::ostringstream text;
      text.precision(3);
      text << "the solid lies about " << std::max(std::fabs(first), std::fabs(last))
           << " cells from the origin along the lattice's "
           << "xyz"[axis] << " axis, farther than a fill can number: put the origin near the solid";
      throw DesignError(text.str());
    }
    if (!(last - first < static_cast<double>(cellLimit))) {
      std::ostringstream text;
      text << "the solid spans " << (last - first) << " cells along the lattice's "
           << "xyz"[axis] << " axis, more than the " << (cellLimit - 1) << " a fill can number";
      throw DesignError(text.str());
    }
    Low[axis] = static_cast<std::int64_t>(first);
    Cells[axis] = static_cast<std::int64_t>(last - first);
  }
  // Every node lies in the box of the cells, turned: where a corner of it lies past the largest
  // double, nodes would, and no beam could be cut at the surface.
  for (int corner = 0; corner < 8; ++corner) {
    const Lattice g{(corner & 1) * Cells[0] * Steps, ((corner >> 1) & 1) * Cells[1] * Steps,
                    ((corner >> 2) & 1) * Cells[2] * Steps};
    const Point p = World(g);
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
      std::ostringstream text;
      text << "cells of " << Size[0] << " x " << Size[1] << " x " << Size[2]
           << " put nodes past the largest number a coordinate holds (about 1.8e308): use "
              "smaller cells";
      throw DesignError(text.str());
    }
  }
}

FillFrame::Point FillFrame::World(const Lattice& g) const {
  std::array<double, 3> q{};
  for (std::size_t axis = 0; axis < 3; ++axis) {
    const auto steps = static_cast<double>(Low[axis] * Steps + g[axis]);
    const double scaled = steps * Size[axis];
    // Cells near the largest double: the step's length first, so that a node that lies within
    // the range does not overflow on the way.
    q[axis] = std::isfinite(scaled) ? scaled / static_cast<double>(Steps)
                                    : steps * (Size[axis] / static_cast<double>(Steps));
  }
  Point p{};
  for (std::size_t axis = 0; axis < 3; ++axis) {
    p[axis] = Origin[axis] + Turn[axis][0] * q[0] + Turn[axis][1] * q[1] + Turn[axis][2] * q[2];
  }
  return p;
}

FillFrame::Lattice FillFrame::BlockCells() const {
  const std::int64_t across = TileCells * TileCells;
  return {std::min(Cells[0], TileCells), std::min(Cells[1], TileCells),
          std::min(Cells[2],
                   std::max<std::int64_t>(1, static_cast<std::int64_t>(BlockCellCount) / across))};
}

} // namespace LatticeDesign
