/*
 * Cuts one lattice beam at the solid's surface and hands the stretches to keep to Result.
 * Positions along the beam are fractions t, 0 at node a and 1 at node b. Trim lists the ends and
 * crossings as marks, decides each gap between neighbours, and joins runs of kept gaps into single
 * pieces. The vectors world, side and resultId share one node numbering; resultId starts at NoNode
 * and carries result ids from beam to beam, so that beams meeting at a lattice node share it.
 */
#include "FillTrimmer.h"

#include "DesignError.h"

#include <cmath>
#include <limits>
#include <sstream>

namespace LatticeDesign {

namespace {

FillTrimmer::Point Along(const FillTrimmer::Point& a, const FillTrimmer::Point& b, double t) {
  return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

// Without overflow for beams near the largest double in length (cells of 1e300).
double Distance(const FillTrimmer::Point& a, const FillTrimmer::Point& b) {
  return std::hypot(std::hypot(a[0] - b[0], a[1] - b[1]), a[2] - b[2]);
}

} // namespace

// A NodeRadius function overrides the beam's own radius and depends on the position alone.
double FillTrimmer::RadiusAt(const Point& p, double own) const {
  if (!Settings.NodeRadius) {
    return own;
  }
  const double radius = Settings.NodeRadius(p[0], p[1], p[2]);
  // Written as a negation so that NaN is refused too.
  if (!(radius > 0.0) || !std::isfinite(radius)) {
    std::ostringstream text;
    text << "the radius at (" << p[0] << ", " << p[1] << ", " << p[2] << ") is " << radius
         << ", not a positive number";
    throw DesignError(text.str());
  }
  return radius;
}

// The cuts must be in ascending order between 0 and 1, as the marks are never sorted.
void FillTrimmer::Trim(std::uint32_t a, std::uint32_t b, double radiusA, double radiusB,
                       const double* cut, std::uint32_t cutCount, const std::vector<Point>& world,
                       const std::vector<Side>& side, std::vector<std::uint32_t>& resultId) {
  const Point& pa = world[a];
  const Point& pb = world[b];
  // The points along the beam: its ends and the crossings between, with their sides.
  struct Mark {
    double T;
    Side Where;
  };
  std::vector<Mark> marks;
  marks.reserve(cutCount + 2);
  marks.push_back({0.0, side[a]});
  for (std::uint32_t i = 0; i < cutCount; ++i) {
    marks.push_back({cut[i], Side::Surface});
  }
  marks.push_back({1.0, side[b]});
  // An inside end next to an outside one with no crossing found between them (a crossing
  // too close to an edge to be seen): the crossing is searched for by halving.
  for (std::size_t i = 0; i + 1 < marks.size(); ++i) {
    const Side left = marks[i].Where;
    const Side right = marks[i + 1].Where;
    if ((left == Side::Inside && right == Side::Outside) ||
        (left == Side::Outside && right == Side::Inside)) {
      double low = marks[i].T;
      double high = marks[i + 1].T;
      Side found = Side::Surface;
      double at = 0.5 * (low + high);
      // Low keeps the left mark's side and high the right one's. Sixty halvings shrink the
      // interval below 1e-18, so even if no sample lands on the surface, at ends where the side
      // flips.
      for (int step = 0; step < 60; ++step) {
        at = 0.5 * (low + high);
        found = Sides.Classify(Along(pa, pb, at));
        if (found == Side::Surface) {
          break;
        }
        (found == left ? low : high) = at;
      }
      // The next pass sees the new Surface mark beside the right one, a pair that needs no search.
      marks.insert(marks.begin() + static_cast<std::ptrdiff_t>(i) + 1, {at, Side::Surface});
    }
  }
  // Which pieces between neighbouring marks are kept.
  std::vector<bool> kept(marks.size() - 1);
  for (std::size_t i = 0; i + 1 < marks.size(); ++i) {
    const Side left = marks[i].Where;
    const Side right = marks[i + 1].Where;
    // With no crossing inside a gap, one end off the surface settles its side.
    if (left == Side::Inside || right == Side::Inside) {
      kept[i] = true;
    } else if (left == Side::Outside || right == Side::Outside) {
      kept[i] = false;
    } else {
      // Two surface marks don't tell whether the beam runs through the solid, along its surface or
      // across a notch, so the midpoint decides; on the surface counts as kept.
      kept[i] = Sides.Classify(Along(pa, pb, 0.5 * (marks[i].T + marks[i + 1].T))) != Side::Outside;
    }
  }
  const double length = Distance(pa, pb);
  for (std::size_t i = 0; i < kept.size();) {
    if (!kept[i]) {
      ++i;
      continue;
    }
    // Gaps i to j - 1 become one piece, so a crossing with kept gaps on both sides makes no node.
    // Sides outside, surface at 0.25 and 0.75, outside give one piece from 0.25 to 0.75.
    std::size_t j = i;
    while (j < kept.size() && kept[j]) {
      ++j;
    }
    const double from = marks[i].T;
    const double to = marks[j].T;
    // A stub is a piece cut at one end or both, and has to meet both minimum lengths. On a beam of
    // length 4, 0.25 to 0.75 measures 2 and is dropped if MinStubLength is 2.5.
    const bool stub = from > 0.0 || to < 1.0;
    if ((to - from) * length >= Settings.MinLength && to > from &&
        (!stub || (to - from) * length >= Settings.MinStubLength)) {
      // Nodes are made only after the length test, so dropped pieces leave no loose nodes.
      const std::uint32_t start = NodeAt(a, b, from, pa, pb, resultId);
      const std::uint32_t end = NodeAt(a, b, to, pa, pb, resultId);
      const Point ps = Along(pa, pb, from);
      const Point pe = Along(pa, pb, to);
      // Radii are interpolated over the uncut beam: from 1 to 2, a cut at 0.25 gets 1.25.
      Result.AddBeam(start, end, RadiusAt(ps, radiusA + (radiusB - radiusA) * from),
                     RadiusAt(pe, radiusA + (radiusB - radiusA) * to));
    }
    i = j;
  }
}

std::uint32_t FillTrimmer::NodeAt(std::uint32_t a, std::uint32_t b, double t, const Point& pa,
                                  const Point& pb, std::vector<std::uint32_t>& resultId) {
  // Exact comparison works because Trim stores the end marks as literal 0.0 and 1.0. The ends use
  // pa and pb themselves, as Along at t = 1 may round away from pb.
  if (t == 0.0 || t == 1.0) {
    const std::uint32_t v = t == 0.0 ? a : b;
    if (resultId[v] == NoNode) {
      resultId[v] = Result.AddNode(t == 0.0 ? pa : pb);
    }
    return resultId[v];
  }
  // A crossing gets a new node for this piece and is not entered in resultId.
  return Result.AddNode(Along(pa, pb, t));
}

} // namespace LatticeDesign
