// The round cone of a beam: the spheres of its end radii joined by the cone tangent to both, or
// the larger sphere alone when one sphere holds the other. Its signed distance is exact: negative
// inside, the distance to the surface outside.
#ifndef LATTICEMESH_ROUNDCONE_H
#define LATTICEMESH_ROUNDCONE_H

#include <algorithm>
#include <cmath>

namespace LatticeMesh {

class RoundCone {
public:
  // A sphere of radius r at (x, y, z).
  RoundCone(const double (&a)[3], double r) : RoundCone(a, a, r, r) {}

  // The beam from a (radius ra) to b (radius rb).
  RoundCone(const double (&a)[3], const double (&b)[3], double ra, double rb) {
    double axis[3];
    double length2 = 0.0;
    for (int c = 0; c < 3; ++c) {
      Start[c] = a[c];
      axis[c] = b[c] - a[c];
      length2 += axis[c] * axis[c];
    }
    Length = std::sqrt(length2);
    const double slope = Length > 0.0 ? (ra - rb) / Length : 0.0;
    if (Length == 0.0 || std::fabs(slope) >= 1.0) {
      // One sphere holds the other: the larger one is the whole solid.
      Sphere = true;
      if (rb > ra) {
        std::copy(b, b + 3, Start);
      }
      RadiusA = std::max(ra, rb);
      RadiusB = RadiusA;
      Length = 0.0;
      Axis[0] = 0.0;
      Axis[1] = 0.0;
      Axis[2] = 1.0;
    } else {
      for (int c = 0; c < 3; ++c) {
        Axis[c] = axis[c] / Length;
      }
      RadiusA = ra;
      RadiusB = rb;
      Sine = slope;
      Cosine = std::sqrt(1.0 - slope * slope);
    }
  }

  // The signed distance from (x, y, z) to the surface.
  double Distance(double x, double y, double z) const {
    const double px = x - Start[0];
    const double py = y - Start[1];
    const double pz = z - Start[2];
    if (Sphere) {
      return std::sqrt(px * px + py * py + pz * pz) - RadiusA;
    }
    // In the plane through the axis: t along it, q away from it.
    const double t = px * Axis[0] + py * Axis[1] + pz * Axis[2];
    const double q2 = std::max(0.0, px * px + py * py + pz * pz - t * t);
    const double q = std::sqrt(q2);
    // Position along the tangent line, whose ends touch the spheres at 0 and Length * Cosine.
    const double along = t * Cosine - q * Sine;
    if (along <= 0.0) {
      return std::sqrt(t * t + q2) - RadiusA;
    }
    if (along >= Length * Cosine) {
      const double u = t - Length;
      return std::sqrt(u * u + q2) - RadiusB;
    }
    return t * Sine + q * Cosine - RadiusA;
  }

  // The z interval, clipped to [low, high], where the line through (x, y) parallel to z comes
  // within reach of the axis segment (a cylinder of that radius, capped reach beyond the ends).
  // Returns false when there is none.
  bool ColumnRange(double x, double y, double reach, double& low, double& high) const {
    // w(z) = (x, y, z) - Start; t(z) = w . Axis; radial^2 = |w|^2 - t^2 = A z'^2 + B z' + C
    // with z' = z - Start z.
    const double wx = x - Start[0];
    const double wy = y - Start[1];
    const double tz = Axis[2];
    const double t0 = wx * Axis[0] + wy * Axis[1];
    double from = low - Start[2];
    double to = high - Start[2];
    // Along the axis: t0 + tz z' within [-reach, Length + reach].
    if (std::fabs(tz) > 1e-12) {
      double a = (-reach - t0) / tz;
      double b = (Length + reach - t0) / tz;
      if (a > b) {
        std::swap(a, b);
      }
      from = std::max(from, a);
      to = std::min(to, b);
    } else if (t0 < -reach || t0 > Length + reach) {
      return false;
    }
    const double qa = 1.0 - tz * tz;
    const double qb = -2.0 * t0 * tz;
    const double qc = wx * wx + wy * wy - t0 * t0 - reach * reach;
    if (qa > 1e-12) {
      const double discriminant = qb * qb - 4.0 * qa * qc;
      if (discriminant < 0.0) {
        return false;
      }
      const double root = std::sqrt(discriminant);
      from = std::max(from, (-qb - root) / (2.0 * qa));
      to = std::min(to, (-qb + root) / (2.0 * qa));
    } else if (qc > 0.0) {
      return false;
    }
    if (from > to) {
      return false;
    }
    low = from + Start[2];
    high = to + Start[2];
    return true;
  }

  // The point the distance is measured from: the start, or the centre of a sphere.
  const double* Origin() const { return Start; }
  // The end of the axis.
  double End(int c) const { return Start[c] + Axis[c] * Length; }
  // The larger end radius.
  double MaxRadius() const { return std::max(RadiusA, RadiusB); }

private:
  double Start[3] = {0.0, 0.0, 0.0};
  double Axis[3] = {0.0, 0.0, 1.0};
  double Length = 0.0;
  double RadiusA = 0.0;
  double RadiusB = 0.0;
  double Sine = 0.0;
  double Cosine = 1.0;
  bool Sphere = false;
};

} // namespace LatticeMesh

#endif
