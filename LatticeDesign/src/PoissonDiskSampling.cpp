/*
 * Fills a box, or the part of it that an inside test accepts, with random points that keep a
 * spacing which may vary from place to place. The range of the spacing is estimated first, because
 * its lower end sets the cell size of the search grid and the bound on the number of points.
 * Random darts then start the growth, and each active point tries candidates around itself until a
 * whole round of them fails. The grid lists, the points and their spacings are shared by the local
 * lambdas and have to grow together. One seeded generator drives all draws, so their order is part
 * of the result.
 */
#include "PoissonDiskSampling.h"

#include "DesignError.h"
#include "MathConstants.h"
#include "ProgressStage.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>

namespace LatticeDesign {

namespace {

using Point = SamplePoint;

// Samples per axis of the grid the spacing's range is taken from.
constexpr int RangeSamples = 24;
// Marks the end of a cell's list, and a cell that holds no point.
constexpr std::uint32_t Empty = std::numeric_limits<std::uint32_t>::max();

// Uniform in [0, 1), the same on every platform (mt19937_64 is fully specified).
double Uniform(std::mt19937_64& random) {
  // Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53; the
  // largest result is 1 - 2^-53, so 1 is not reached.
  return static_cast<double>(random() >> 11) * (1.0 / 9007199254740992.0);
}

double CheckedSpacing(const PoissonDiskSettings& settings, const SamplePoint& p) {
  const double s = settings.SpacingAt ? settings.SpacingAt(p[0], p[1], p[2]) : settings.Spacing;
  // Written as a negated comparison so that NaN fails it too.
  if (!(s > 0.0) || !std::isfinite(s)) {
    std::ostringstream text;
    text << "the spacing must be a positive finite number everywhere, but it is " << s;
    if (settings.SpacingAt) {
      text << " at (" << p[0] << ", " << p[1] << ", " << p[2] << ")";
    }
    throw DesignError(text.str());
  }
  return s;
}

} // namespace

// Gives the smallest and largest spacing found at sample points. A varying spacing can go beyond
// both between the samples, so the caller has to clamp later values to this range.
std::array<double, 2> PoissonSpacingRange(const Point& low, const Point& high,
                                          const InsideFunction& inside,
                                          const PoissonDiskSettings& settings) {
  if (!settings.SpacingAt) {
    const double s = CheckedSpacing(settings, low);
    return {s, s};
  }
  double smallest = std::numeric_limits<double>::infinity();
  double largest = 0.0;
  for (int k = 0; k < RangeSamples; ++k) {
    for (int j = 0; j < RangeSamples; ++j) {
      for (int i = 0; i < RangeSamples; ++i) {
        const int index[3] = {i, j, k};
        Point p{};
        for (std::size_t axis = 0; axis < 3; ++axis) {
          // Samples sit at the centres of equal cells: an axis from 0 to 24 is sampled at 0.5, 1.5
          // and so on up to 23.5, not on the box faces.
          p[axis] = low[axis] + (high[axis] - low[axis]) * (index[axis] + 0.5) / RangeSamples;
        }
        if (inside && !inside(p)) {
          continue;
        }
        const double s = CheckedSpacing(settings, p);
        smallest = std::min(smallest, s);
        largest = std::max(largest, s);
      }
    }
  }
  // Accepted spacings are positive, so largest is still 0 only when no sample was accepted.
  if (!(largest > 0.0)) {
    // No sample fell inside: the solid is thinner than the grid; take the centre's spacing.
    const Point centre{(low[0] + high[0]) / 2, (low[1] + high[1]) / 2, (low[2] + high[2]) / 2};
    const double s = CheckedSpacing(settings, centre);
    return {s, s};
  }
  return {smallest, largest};
}

std::vector<SamplePoint> SamplePoissonDisk(const Point& low, const Point& high,
                                           const InsideFunction& inside,
                                           const PoissonDiskSettings& settings,
                                           LatticeProgress::Interrupter& progress) {
  double volume = 1.0;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    if (!(high[axis] > low[axis]) || !std::isfinite(high[axis] - low[axis])) {
      throw DesignError("the sampling box must have low < high on every axis, all finite");
    }
    volume *= high[axis] - low[axis];
  }
  if (settings.Attempts < 1) {
    throw DesignError("the candidates tried per point must be at least 1");
  }
  const std::array<double, 2> range = PoissonSpacingRange(low, high, inside, settings);
  const double smallest = range[0];
  // Points at least `smallest` apart: at most one per cube of edge smallest / sqrt(3), and a
  // dense packing holds about 0.74 / (pi / 6) per smallest^3.
  const double expected = volume / (smallest * smallest * smallest) * 1.42;
  // Compared as doubles, before any cast or allocation, so a tiny spacing cannot overflow an
  // integer. A box of 10 x 10 x 10 with spacing 1 gives 1000 * 1.42 = 1420.
  if (expected > static_cast<double>(settings.MaxPoints)) {
    std::ostringstream text;
    text << "a spacing down to " << smallest << " would place up to " << expected
         << " points, more than the " << settings.MaxPoints << " allowed";
    throw DesignError(text.str());
  }
  // The search grid: cells of edge `smallest`, each holding a short list of points.
  std::uint64_t cells[3];
  double cellCount = 1.0;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    // The extra cell takes points on the upper face: an extent of 10 with cells of 1 gives 11
    // cells, and a point at 10 falls in the last one.
    cells[axis] = static_cast<std::uint64_t>(std::ceil((high[axis] - low[axis]) / smallest)) + 1;
    cellCount *= static_cast<double>(cells[axis]);
  }
  // Compact boxes have fewer grid cells than points; only long thin ones come near this bound.
  if (cellCount > 2.0 * expected + 1e6) {
    throw DesignError("the sampling box is too long and thin for its spacing");
  }
  const LatticeProgress::ProgressStage stage(progress, "placing seeds");
  // Each cell's list runs through indices: head holds the newest point of the cell, and next,
  // parallel to points, leads to the one added before it.
  std::vector<std::uint32_t> head(static_cast<std::size_t>(cellCount), Empty);
  std::vector<std::uint32_t> next;
  std::vector<Point> points;
  std::vector<double> spacings;
  const auto cellOf = [&](const Point& p, std::size_t axis) {
    // Clamped at both ends, so rounding at a box face cannot give an index outside the grid.
    const double c = std::floor((p[axis] - low[axis]) / smallest);
    return static_cast<std::int64_t>(
        std::min<double>(std::max(c, 0.0), static_cast<double>(cells[axis] - 1)));
  };
  const auto slot = [&](std::int64_t i, std::int64_t j, std::int64_t k) {
    return static_cast<std::size_t>(i + static_cast<std::int64_t>(cells[0]) *
                                            (j + static_cast<std::int64_t>(cells[1]) * k));
  };
  // Clamping to the sampled range keeps the cell size and the point estimate valid where the
  // spacing dips between samples, and limits how many cells farEnough visits.
  const auto spacingAt = [&](const Point& p) {
    return std::min(std::max(CheckedSpacing(settings, p), smallest), range[1]);
  };
  const auto farEnough = [&](const Point& p, double s) {
    // A conflict needs a distance below s, so cells further away than this cannot hold one: s =
    // 2.5 with cells of 1 gives a reach of 3.
    const std::int64_t reach = static_cast<std::int64_t>(std::ceil(s / smallest));
    const std::int64_t c[3] = {cellOf(p, 0), cellOf(p, 1), cellOf(p, 2)};
    for (std::int64_t k = std::max<std::int64_t>(c[2] - reach, 0);
         k <= std::min<std::int64_t>(c[2] + reach, static_cast<std::int64_t>(cells[2]) - 1); ++k) {
      for (std::int64_t j = std::max<std::int64_t>(c[1] - reach, 0);
           j <= std::min<std::int64_t>(c[1] + reach, static_cast<std::int64_t>(cells[1]) - 1);
           ++j) {
        for (std::int64_t i = std::max<std::int64_t>(c[0] - reach, 0);
             i <= std::min<std::int64_t>(c[0] + reach, static_cast<std::int64_t>(cells[0]) - 1);
             ++i) {
          for (std::uint32_t q = head[slot(i, j, k)]; q != Empty; q = next[q]) {
            const double dx = points[q][0] - p[0];
            const double dy = points[q][1] - p[1];
            const double dz = points[q][2] - p[2];
            // The smaller of the two spacings decides, so the test is the same whichever point
            // came first: spacings of 3 and 1 conflict only below a distance of 1. A distance
            // equal to the limit is accepted.
            const double limit = std::min(s, spacings[q]);
            if (dx * dx + dy * dy + dz * dz < limit * limit) {
              return false;
            }
          }
        }
      }
    }
    return true;
  };
  const auto inDomain = [&](const Point& p) {
    for (std::size_t axis = 0; axis < 3; ++axis) {
      // The box is tested first, so inside is not called for points beyond it.
      if (p[axis] < low[axis] || p[axis] > high[axis]) {
        return false;
      }
    }
    return !inside || inside(p);
  };
  // The new index is the size of points before the push, and callers put that same value on active
  // before calling. The old head must be saved in next before it is overwritten, or the rest of
  // the cell's list is lost.
  const auto add = [&](const Point& p, double s) {
    const std::size_t at = slot(cellOf(p, 0), cellOf(p, 1), cellOf(p, 2));
    next.push_back(head[at]);
    head[at] = static_cast<std::uint32_t>(points.size());
    points.push_back(p);
    spacings.push_back(s);
  };
  std::mt19937_64 random(settings.Seed);
  // A braced list is evaluated from left to right, so x, y and z take their draws in a fixed
  // order; the arguments of a plain function call would not promise that.
  const auto randomPoint = [&]() {
    return Point{low[0] + (high[0] - low[0]) * Uniform(random),
                 low[1] + (high[1] - low[1]) * Uniform(random),
                 low[2] + (high[2] - low[2]) * Uniform(random)};
  };
  // Indices of points that may still have room for a neighbour, used as a stack.
  std::vector<std::uint32_t> active;
  // Darts thrown whenever the growth stops, to start it again in regions it did not reach.
  const std::uint64_t darts = 64ull * settings.Attempts;
  for (;;) {
    // Stops at the first dart that lands, since one active point is enough to resume growth. The
    // outer loop ends only when a full round of darts finds no place.
    for (std::uint64_t dart = 0; dart < darts && active.empty(); ++dart) {
      const Point p = randomPoint();
      if (inDomain(p)) {
        const double s = spacingAt(p);
        if (farEnough(p, s)) {
          active.push_back(static_cast<std::uint32_t>(points.size()));
          add(p, s);
        }
      }
    }
    if (active.empty()) {
      break;
    }
    while (!active.empty()) {
      // Reports only when the count is a multiple of 1024. The expected total is 0.6 points per
      // cube of the smallest spacing: an estimate of 1420 gives 1420 / 1.42 * 0.6 = 600.
      if ((points.size() & 1023u) == 0) {
        progress.checkSteps(points.size(), static_cast<unsigned long long>(expected / 1.42 * 0.6));
      }
      // The most recent point grows first: deterministic and cache-friendly.
      const std::uint32_t from = active.back();
      const Point centre = points[from];
      const double s = spacings[from];
      bool grown = false;
      for (std::uint32_t attempt = 0; attempt < settings.Attempts; ++attempt) {
        // A uniform height z and a uniform angle phi together give directions spread evenly over
        // the sphere.
        const double z = 2.0 * Uniform(random) - 1.0;
        const double phi = 2.0 * Pi * Uniform(random);
        // Candidates lie between one and two spacings from the centre, near enough to pack tightly
        // without breaking the centre's own spacing.
        const double r = s * (1.0 + Uniform(random));
        const double ring = std::sqrt(std::max(0.0, 1.0 - z * z));
        const Point p{centre[0] + r * ring * std::cos(phi), centre[1] + r * ring * std::sin(phi),
                      centre[2] + r * z};
        if (!inDomain(p)) {
          continue;
        }
        const double sp = spacingAt(p);
        if (farEnough(p, sp)) {
          if (points.size() >= settings.MaxPoints) {
            throw DesignError("more than " + std::to_string(settings.MaxPoints) +
                              " seeds: raise the spacing");
          }
          active.push_back(static_cast<std::uint32_t>(points.size()));
          add(p, sp);
          grown = true;
          // The new point is now last in active, so it grows next, and the current one gets a
          // fresh set of attempts when it comes back to the top.
          break;
        }
      }
      // A point is retired only when all its attempts in one visit have failed.
      if (!grown) {
        active.pop_back();
      }
    }
  }
  // Closes the progress at its full value, as the final count rarely equals the estimate.
  progress.checkSteps(1, 1);
  return points;
}

} // namespace LatticeDesign
