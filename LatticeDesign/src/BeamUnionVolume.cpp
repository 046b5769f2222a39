#include "BeamUnionVolume.h"

#include "LatticeNBModel.h"
#include "MathConstants.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <thread>
#include <vector>

namespace LatticeDesign {

namespace {

// One beam's round cone in its own frame: t along the unit axis from Start, q away from it.
struct Cone {
  double Start[3] = {0.0, 0.0, 0.0};
  double Axis[3] = {0.0, 0.0, 1.0};
  double Length = 0.0;
  double RadiusA = 0.0;
  double RadiusB = 0.0;
  double Sine = 0.0;
  double Cosine = 1.0;
  double MaxRadius = 0.0;
  bool Sphere = false;
  // The cone's axis-aligned box, set once the rest is.
  double Low[3] = {0.0, 0.0, 0.0};
  double High[3] = {0.0, 0.0, 0.0};

  // Whether p lies in the cone (its surface included).
  bool Holds(const double (&p)[3]) const {
    if (p[0] < Low[0] || p[0] > High[0] || p[1] < Low[1] || p[1] > High[1] || p[2] < Low[2] ||
        p[2] > High[2]) {
      return false;
    }
    const double w[3] = {p[0] - Start[0], p[1] - Start[1], p[2] - Start[2]};
    const double w2 = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
    if (Sphere) {
      return w2 <= RadiusA * RadiusA;
    }
    const double t = w[0] * Axis[0] + w[1] * Axis[1] + w[2] * Axis[2];
    const double q = std::sqrt(std::max(0.0, w2 - t * t));
    const double along = t * Cosine - q * Sine;
    if (along <= 0.0) {
      return w2 <= RadiusA * RadiusA;
    }
    if (along >= Length * Cosine) {
      const double u = t - Length;
      return u * u + q * q <= RadiusB * RadiusB;
    }
    return t * Sine + q * Cosine <= RadiusA;
  }

  // The radius of the cone's cross-section square to the axis at t (0 outside it).
  double SectionRadius(double t) const {
    if (Sphere || t < RadiusA * Sine) {
      return std::sqrt(std::max(0.0, RadiusA * RadiusA - t * t));
    }
    if (t > Length + RadiusB * Sine) {
      const double u = t - Length;
      return std::sqrt(std::max(0.0, RadiusB * RadiusB - u * u));
    }
    return (RadiusA - t * Sine) / Cosine;
  }

  // The axis interval the cone occupies.
  double First() const { return -RadiusA; }
  double Last() const { return Sphere ? RadiusA : Length + RadiusB; }

  // The exact volume: two spherical caps and the frustum between the circles of tangency.
  double Volume() const {
    if (Sphere) {
      return 4.0 / 3.0 * Pi * RadiusA * RadiusA * RadiusA;
    }
    const double s = Sine;
    const double a3 = RadiusA * RadiusA * RadiusA;
    const double b3 = RadiusB * RadiusB * RadiusB;
    const double caps =
        Pi * a3 * (2.0 / 3.0 + s - s * s * s / 3.0) + Pi * b3 * (2.0 / 3.0 - s + s * s * s / 3.0);
    const double c2 = Cosine * Cosine;
    const double frustum =
        Pi * Length * c2 * c2 * (RadiusA * RadiusA + RadiusA * RadiusB + RadiusB * RadiusB) / 3.0;
    return caps + frustum;
  }

  // The distance from p to the axis segment.
  double AxisDistance(const double (&p)[3]) const {
    const double w[3] = {p[0] - Start[0], p[1] - Start[1], p[2] - Start[2]};
    const double t = std::clamp(w[0] * Axis[0] + w[1] * Axis[1] + w[2] * Axis[2], 0.0, Length);
    const double d[3] = {w[0] - t * Axis[0], w[1] - t * Axis[1], w[2] - t * Axis[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  }

  // The corner of the cone's axis-aligned box on side (-1 low, +1 high) along c.
  double BoxSide(int c, double side) const {
    const double end = Start[c] + Axis[c] * Length;
    return side < 0.0 ? std::min(Start[c], end) - MaxRadius : std::max(Start[c], end) + MaxRadius;
  }
};

bool MakeCone(const double (&a)[3], const double (&b)[3], double ra, double rb, Cone& cone) {
  for (int c = 0; c < 3; ++c) {
    if (!std::isfinite(a[c]) || !std::isfinite(b[c])) {
      return false;
    }
  }
  if (!std::isfinite(ra) || !std::isfinite(rb) || ra < 0.0 || rb < 0.0 || !(ra > 0.0 || rb > 0.0)) {
    return false;
  }
  double axis[3];
  double length2 = 0.0;
  for (int c = 0; c < 3; ++c) {
    axis[c] = b[c] - a[c];
    length2 += axis[c] * axis[c];
  }
  const double length = std::sqrt(length2);
  if (!std::isfinite(length)) {
    return false;
  }
  cone.MaxRadius = std::max(ra, rb);
  if (length == 0.0 || std::fabs(ra - rb) >= length) {
    // One sphere holds the other.
    cone.Sphere = true;
    const double(&centre)[3] = rb > ra ? b : a;
    std::copy(centre, centre + 3, cone.Start);
    cone.RadiusA = cone.RadiusB = cone.MaxRadius;
    return true;
  }
  std::copy(a, a + 3, cone.Start);
  for (int c = 0; c < 3; ++c) {
    cone.Axis[c] = axis[c] / length;
  }
  cone.Length = length;
  cone.RadiusA = ra;
  cone.RadiusB = rb;
  cone.Sine = (ra - rb) / length;
  cone.Cosine = std::sqrt(1.0 - cone.Sine * cone.Sine);
  return true;
}

// A uniform grid over the cones' boxes, as (cell key, cone) pairs sorted by key. Keys are hashed,
// so two cells may share one: that only adds candidates, which are tested exactly.
class ConeGrid {
public:
  explicit ConeGrid(const std::vector<Cone>& cones) : Cones(cones) {
    if (cones.empty()) {
      return;
    }
    double extent = 0.0;
    for (int c = 0; c < 3; ++c) {
      Low[c] = cones[0].BoxSide(c, -1.0);
    }
    for (const Cone& cone : cones) {
      double side = 0.0;
      for (int c = 0; c < 3; ++c) {
        Low[c] = std::min(Low[c], cone.BoxSide(c, -1.0));
        side = std::max(side, cone.BoxSide(c, 1.0) - cone.BoxSide(c, -1.0));
      }
      extent += side;
    }
    Size = extent / static_cast<double>(cones.size());
    // Coarsen until the entries stay within 8 per cone.
    const double limit = 8.0 * static_cast<double>(cones.size()) + 64.0;
    while (Entries() > limit) {
      Size *= 1.5;
    }
    Cells.reserve(static_cast<std::size_t>(Entries()));
    for (std::uint32_t i = 0; i < cones.size(); ++i) {
      ForEachCell(cones[i], [&](std::uint64_t key) { Cells.push_back({key, i}); });
    }
    std::sort(Cells.begin(), Cells.end());
  }

  // The cones other than i whose boxes meet cone i's box, each once.
  void Neighbours(std::uint32_t i, std::vector<std::uint32_t>& out) const {
    out.clear();
    const Cone& cone = Cones[i];
    ForEachCell(cone, [&](std::uint64_t key) {
      auto it = std::lower_bound(Cells.begin(), Cells.end(),
                                 std::pair<std::uint64_t, std::uint32_t>{key, 0});
      for (; it != Cells.end() && it->first == key; ++it) {
        if (it->second != i && BoxesMeet(cone, Cones[it->second])) {
          out.push_back(it->second);
        }
      }
    });
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }

private:
  static bool BoxesMeet(const Cone& a, const Cone& b) {
    for (int c = 0; c < 3; ++c) {
      if (a.BoxSide(c, 1.0) < b.BoxSide(c, -1.0) || b.BoxSide(c, 1.0) < a.BoxSide(c, -1.0)) {
        return false;
      }
    }
    return true;
  }

  std::array<std::int64_t, 3> Index(const Cone& cone, double side) const {
    std::array<std::int64_t, 3> index{};
    for (int c = 0; c < 3; ++c) {
      const double cell = std::floor((cone.BoxSide(c, side) - Low[c]) / Size);
      index[static_cast<std::size_t>(c)] = static_cast<std::int64_t>(std::clamp(cell, 0.0, 1e15));
    }
    return index;
  }

  double Entries() const {
    double total = 0.0;
    for (const Cone& cone : Cones) {
      const auto low = Index(cone, -1.0);
      const auto high = Index(cone, 1.0);
      double cells = 1.0;
      for (std::size_t c = 0; c < 3; ++c) {
        cells *= static_cast<double>(high[c] - low[c] + 1);
      }
      total += cells;
    }
    return total;
  }

  template <class Visit>
  void ForEachCell(const Cone& cone, Visit visit) const {
    const auto low = Index(cone, -1.0);
    const auto high = Index(cone, 1.0);
    for (std::int64_t x = low[0]; x <= high[0]; ++x) {
      for (std::int64_t y = low[1]; y <= high[1]; ++y) {
        for (std::int64_t z = low[2]; z <= high[2]; ++z) {
          std::uint64_t key = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ULL;
          key ^= static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4FULL + (key << 6) + (key >> 2);
          key ^= static_cast<std::uint64_t>(z) * 0x165667B19E3779F9ULL + (key << 6) + (key >> 2);
          visit(key);
        }
      }
    }
  }

  const std::vector<Cone>& Cones;
  double Low[3] = {0.0, 0.0, 0.0};
  double Size = 1.0;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> Cells;
};

// The slabs of cone i along its axis at points per radius p, and their thickness.
std::uint64_t SlabCount(const Cone& cone, int points) {
  const double span = cone.Last() - cone.First();
  return static_cast<std::uint64_t>(
      std::max(1.0, std::ceil(span / cone.MaxRadius * static_cast<double>(points))));
}

// The cosines and sines of the angles of a ring, and of the rings turned by half a step.
struct AngleTable {
  explicit AngleTable(int angles) {
    for (int a = 0; a < angles; ++a) {
      for (int odd = 0; odd < 2; ++odd) {
        const double phi = 2.0 * Pi * (a + 0.5 * odd) / angles;
        std::vector<double>& table = odd ? Odd : Even;
        table.push_back(std::cos(phi));
        table.push_back(std::sin(phi));
      }
    }
  }
  std::vector<double> Even;
  std::vector<double> Odd;
};

// The working lists one thread reuses from beam to beam.
struct Scratch {
  std::vector<std::uint32_t> Near;
  std::vector<std::uint32_t> Reaching;
  std::vector<double> Gaps;
  std::vector<std::uint32_t> RingReach;
};

// Cone i's share of what the summed volumes count more than once: the integral over it of
// 1 - 1/n, n the cones (it among them) holding the point.
double OverlapOf(const std::vector<Cone>& cones, std::uint32_t i, int points,
                 const AngleTable& table, Scratch& scratch) {
  const std::vector<std::uint32_t>& neighbours = scratch.Near;
  std::vector<std::uint32_t>& reaching = scratch.Reaching;
  std::vector<double>& gaps = scratch.Gaps;
  std::vector<std::uint32_t>& ringReach = scratch.RingReach;
  if (neighbours.empty()) {
    return 0.0;
  }
  const Cone& cone = cones[i];
  // Two unit vectors square to the axis and to each other.
  const double* u = cone.Axis;
  double e1[3];
  if (std::fabs(u[0]) < 0.9) {
    e1[0] = 0.0, e1[1] = u[2], e1[2] = -u[1];
  } else {
    e1[0] = -u[2], e1[1] = 0.0, e1[2] = u[0];
  }
  const double n1 = std::sqrt(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]);
  for (double& v : e1) {
    v /= n1;
  }
  const double e2[3] = {u[1] * e1[2] - u[2] * e1[1], u[2] * e1[0] - u[0] * e1[2],
                        u[0] * e1[1] - u[1] * e1[0]};

  const std::uint64_t slabs = SlabCount(cone, points);
  const double thickness = (cone.Last() - cone.First()) / static_cast<double>(slabs);
  const int rings = points;
  const int angles = 2 * points;
  double overlap = 0.0;
  for (std::uint64_t k = 0; k < slabs; ++k) {
    const double t = cone.First() + (static_cast<double>(k) + 0.5) * thickness;
    const double radius = cone.SectionRadius(t);
    if (!(radius > 0.0)) {
      continue;
    }
    const double centre[3] = {cone.Start[0] + t * u[0], cone.Start[1] + t * u[1],
                              cone.Start[2] + t * u[2]};
    // The cones that can reach the slab's disc, with how far their axes are from its centre.
    reaching.clear();
    gaps.clear();
    for (std::uint32_t j : neighbours) {
      const double gap = cones[j].AxisDistance(centre) - cones[j].MaxRadius;
      if (gap <= radius) {
        reaching.push_back(j);
        gaps.push_back(gap);
      }
    }
    if (reaching.empty()) {
      continue;
    }
    const double weight = Pi * radius * radius * thickness / (rings * angles);
    for (int ring = 0; ring < rings; ++ring) {
      const double rho = radius * std::sqrt((ring + 0.5) / rings);
      // A ring's points lie rho from the centre, so a cone whose axis stays farther than rho
      // plus its radius misses the whole ring.
      ringReach.clear();
      for (std::size_t n = 0; n < reaching.size(); ++n) {
        if (gaps[n] <= rho) {
          ringReach.push_back(reaching[n]);
        }
      }
      if (ringReach.empty()) {
        continue;
      }
      const std::vector<double>& turn = (ring % 2 == 0) ? table.Even : table.Odd;
      for (int a = 0; a < angles; ++a) {
        const double c = rho * turn[2 * static_cast<std::size_t>(a)];
        const double s = rho * turn[2 * static_cast<std::size_t>(a) + 1];
        const double p[3] = {centre[0] + c * e1[0] + s * e2[0], centre[1] + c * e1[1] + s * e2[1],
                             centre[2] + c * e1[2] + s * e2[2]};
        int holding = 1;
        for (std::uint32_t j : ringReach) {
          holding += cones[j].Holds(p) ? 1 : 0;
        }
        overlap += weight * (1.0 - 1.0 / holding);
      }
    }
  }
  return overlap;
}

} // namespace

BeamUnion MeasureBeamUnion(const LatticeNBModel& lattice, const BeamUnionSettings& settings) {
  BeamUnion result;
  std::vector<Cone> cones;
  cones.reserve(lattice.NumBeams());
  for (auto [e, end] = lattice.GetBeams(); e != end; ++e) {
    const auto ends = lattice.GetNodes(*e);
    const auto& a = lattice[ends.first];
    const auto& b = lattice[ends.second];
    const double pa[3] = {a.X, a.Y, a.Z};
    const double pb[3] = {b.X, b.Y, b.Z};
    Cone cone;
    if (MakeCone(pa, pb, lattice[*e].StartRadius, lattice[*e].EndRadius, cone)) {
      for (int c = 0; c < 3; ++c) {
        cone.Low[c] = cone.BoxSide(c, -1.0);
        cone.High[c] = cone.BoxSide(c, 1.0);
      }
      cones.push_back(cone);
      result.Beams += cone.Volume();
    }
  }
  result.Counted = cones.size();
  const ConeGrid grid(cones);

  // Lower the points per radius until the work stays within the bound: each slab that another
  // cone reaches costs rings * angles * (1 + reaching) tests, bounded here by all neighbours,
  // and counted on at most 4096 cones spread over the lattice.
  int points = std::max(2, settings.PointsPerRadius);
  std::vector<std::uint32_t> neighbours;
  double workPerCube = 0.0; // tests at one point per radius
  const std::size_t stride = std::max<std::size_t>(1, cones.size() / 4096);
  for (std::size_t i = 0; i < cones.size(); i += stride) {
    grid.Neighbours(static_cast<std::uint32_t>(i), neighbours);
    if (!neighbours.empty()) {
      workPerCube += static_cast<double>(stride) * static_cast<double>(SlabCount(cones[i], 1)) *
                     2.0 * static_cast<double>(1 + neighbours.size());
    }
  }
  const double budget = static_cast<double>(settings.MaxPointTests);
  while (points > 2 && workPerCube * points * points * points > budget) {
    --points;
  }
  result.PointsPerRadius = points;

  std::vector<double> overlaps(cones.size(), 0.0);
  const unsigned threads =
      std::max(1u, std::min(8u, std::min(std::thread::hardware_concurrency(),
                                         static_cast<unsigned>(cones.size() / 64 + 1))));
  const AngleTable table(2 * points);
  std::vector<std::exception_ptr> failures(threads);
  auto work = [&](unsigned first) {
    try {
      Scratch scratch;
      for (std::size_t i = first; i < cones.size(); i += threads) {
        grid.Neighbours(static_cast<std::uint32_t>(i), scratch.Near);
        overlaps[i] = OverlapOf(cones, static_cast<std::uint32_t>(i), points, table, scratch);
      }
    } catch (...) {
      failures[first] = std::current_exception();
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) {
    pool.emplace_back(work, t);
  }
  work(0);
  for (std::thread& thread : pool) {
    thread.join();
  }
  for (const std::exception_ptr& failure : failures) {
    if (failure) {
      std::rethrow_exception(failure);
    }
  }
  for (double overlap : overlaps) {
    result.Overlap += overlap;
  }
  result.Volume = result.Beams - result.Overlap;
  return result;
}

} // namespace LatticeDesign
