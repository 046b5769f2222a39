// One beam, clamped at its start and loaded at its end, against the closed forms of beam theory:
// in several directions (so that the element's own axes and their turn into the lattice's are
// both exercised), prismatic and tapered, with and without shear deformation.
#include "MechanicsFixtures.h"

#include "LatticeNBModel.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace LatticeMechanics;

constexpr double Pi = 3.14159265358979323846;
constexpr double E = 210e3;
constexpr double Nu = 0.3;
// Shear modulus of an isotropic solid, about 80769 for these values.
constexpr double G = E / (2.0 * (1.0 + Nu));
// Shear coefficient of a solid round section, about 0.886 at Nu = 0.3. It reduces the area that
// carries shear in the Timoshenko formulas below.
constexpr double Kappa = 6.0 * (1.0 + Nu) / (7.0 + 6.0 * Nu);

enum class Loading { Bending, Axial, Torsion };

struct Direction {
  const char* Name;
  // Need not have length one: Unit() normalizes it before use.
  std::array<double, 3> Along;
};

const Direction Directions[] = {{"x", {1.0, 0.0, 0.0}},
                                {"y", {0.0, 1.0, 0.0}},
                                {"-z", {0.0, 0.0, -1.0}},
                                {"diagonal", {1.0, 1.0, 1.0}},
                                {"skew", {0.3, -0.8, 0.52}}};

Eigen::Vector3d Unit(const std::array<double, 3>& v) {
  return Eigen::Vector3d(v[0], v[1], v[2]).normalized();
}

// A direction across the beam.
Eigen::Vector3d Across(const Eigen::Vector3d& along) {
  // The cross product with z vanishes for a beam along z, so steep beams take x as helper instead.
  // For "-z" this gives (0, 0, -1) x (1, 0, 0) = (0, -1, 0).
  const Eigen::Vector3d helper =
      std::fabs(along.z()) < 0.9 ? Eigen::Vector3d::UnitZ() : Eigen::Vector3d::UnitX();
  return along.cross(helper).normalized();
}

struct Cantilever {
  Eigen::Vector3d Displacement;
  Eigen::Vector3d Rotation;
  MechanicsResult Result;
};

// Solves one beam from the origin to length * along, so along must be a unit vector for length to
// be the true length. The load holds three force components, then three moment components, in the
// lattice's axes.
Cantilever Solve(const Eigen::Vector3d& along, double length, double r0, double r1,
                 const std::array<double, 6>& load, BeamTheory theory) {
  const Eigen::Vector3d end = length * along;
  const auto lattice =
      MechanicsFixtures::SingleBeam({0.0, 0.0, 0.0}, {end.x(), end.y(), end.z()}, r0, r1);
  MechanicsSettings settings;
  settings.Solid = {E, Nu, 7.8e-9};
  settings.Theory = theory;
  settings.Case = LoadCase::Custom;
  settings.Loads.Sets = {MechanicsFixtures::Clamp({0.0, 0.0, 0.0}),
                         MechanicsFixtures::Load({end.x(), end.y(), end.z()}, load)};
  Cantilever c;
  c.Result = MechanicsFixtures::Solve(*lattice, settings);
  // The result arrays hold three values per node, so offset 3 is the second node, the loaded end.
  c.Displacement = Eigen::Vector3d(&c.Result.NodeDisplacement[3]);
  c.Rotation = Eigen::Vector3d(&c.Result.NodeRotation[3]);
  return c;
}

TEST(ClosedForm, PrismaticCantileverInEveryDirection) {
  const double L = 10.0;
  const double r = 0.4;
  const double A = Pi * r * r;
  const double I = 0.25 * Pi * r * r * r * r;
  const double P = 3.0;
  for (const Direction& direction : Directions) {
    const Eigen::Vector3d along = Unit(direction.Along);
    const Eigen::Vector3d across = Across(along);
    // Both theories run on the same beam; they differ here just in the shear term of the bending
    // deflection. That term is about 0.00083 beside a bending part of 0.2368, far above the 1e-9
    // tolerance, so a solve with the wrong theory would fail.
    for (BeamTheory theory : {BeamTheory::Timoshenko, BeamTheory::EulerBernoulli}) {
      const bool shear = theory == BeamTheory::Timoshenko;
      SCOPED_TRACE(std::string(direction.Name) + (shear ? " Timoshenko" : " Euler-Bernoulli"));
      struct Case {
        Loading Kind;
        Eigen::Vector3d Force;
        Eigen::Vector3d Moment;
        // Expected tip displacement and rotation.
        Eigen::Vector3d Displacement;
        Eigen::Vector3d Rotation;
      };
      // A force across the beam turns the tip about along x across, which fixes the sign of the
      // expected rotation. Axial and torsional loads excite neither bending nor shear, so their
      // expected values hold for both theories.
      const Case cases[] = {
          {Loading::Bending, P * across, Eigen::Vector3d::Zero(),
           (P * L * L * L / (3.0 * E * I) + (shear ? P * L / (Kappa * G * A) : 0.0)) * across,
           P * L * L / (2.0 * E * I) * along.cross(across)},
          {Loading::Axial, P * along, Eigen::Vector3d::Zero(), P * L / (E * A) * along,
           Eigen::Vector3d::Zero()},
          {Loading::Torsion, Eigen::Vector3d::Zero(), P * along, Eigen::Vector3d::Zero(),
           P * L / (G * 2.0 * I) * along},
      };
      for (const Case& c : cases) {
        const Cantilever tip =
            Solve(along, L, r, r,
                  {c.Force.x(), c.Force.y(), c.Force.z(), c.Moment.x(), c.Moment.y(), c.Moment.z()},
                  theory);
        // Rotation times L is a length and can be compared with a displacement. Taking the larger
        // keeps the scale above zero when one of the two vanishes, as displacement does in torsion
        // and rotation does under axial load.
        const double scale = std::max(c.Displacement.norm(), c.Rotation.norm() * L);
        EXPECT_LT((tip.Displacement - c.Displacement).norm(), 1e-9 * scale)
            << static_cast<int>(c.Kind) << ": " << tip.Displacement.transpose() << " against "
            << c.Displacement.transpose();
        EXPECT_LT((tip.Rotation - c.Rotation).norm() * L, 1e-9 * scale)
            << static_cast<int>(c.Kind) << ": " << tip.Rotation.transpose() << " against "
            << c.Rotation.transpose();
        // The clamp's reaction balances the load, as force and as moment.
        EXPECT_LT(tip.Result.Imbalance, 1e-9);
        // Entries 0 to 2 are forces and 3 to 5 moments, so the moment tolerance carries an extra
        // factor L.
        for (std::size_t k = 0; k < 3; ++k) {
          EXPECT_NEAR(tip.Result.Custom.Reaction[k], -tip.Result.Custom.Applied[k], 1e-9 * P);
          EXPECT_NEAR(tip.Result.Custom.Reaction[3 + k], -tip.Result.Custom.Applied[3 + k],
                      1e-9 * P * L);
        }
      }
    }
  }
}

// The tapered cantilever's tip deflection under a tip load P, the radius linear from r0 to r1:
// the integral of P (L - x)^2 / E I(x), plus that of P / (kappa G A(x)) with shear.
double TaperedDeflection(double P, double L, double r0, double r1, bool shear) {
  // Change of radius per unit length. It must not be zero, since the bending term divides by its
  // cube; a prismatic beam needs the formula of the test above.
  const double c = (r1 - r0) / L;
  const auto primitive = [r1](double s) {
    return -r1 * r1 / (3.0 * s * s * s) + r1 / (s * s) - 1.0 / s;
  };
  const double bending = 4.0 * P / (Pi * E * c * c * c) * (primitive(r1) - primitive(r0));
  // The integral of 1 / s^2 along the beam is L / (r0 r1), which gives the shear term without
  // dividing by c.
  return bending + (shear ? P * L / (Kappa * G * Pi * r0 * r1) : 0.0);
}

TEST(ClosedForm, TaperedCantilever) {
  const double L = 8.0;
  const double P = 2.0;
  struct Taper {
    double R0;
    double R1;
  };
  // A beam that narrows towards the load, one that widens, and one that is almost uniform. In the
  // last, the two primitive values near -1.587 differ by only about 0.0002, so some digits cancel,
  // yet far fewer than the 1e-6 tolerance would notice.
  for (const Taper& taper : {Taper{0.3, 0.15}, Taper{0.1, 0.3}, Taper{0.2, 0.21}}) {
    for (BeamTheory theory : {BeamTheory::Timoshenko, BeamTheory::EulerBernoulli}) {
      const bool shear = theory == BeamTheory::Timoshenko;
      SCOPED_TRACE(std::to_string(taper.R0) + " to " + std::to_string(taper.R1) +
                   (shear ? " Timoshenko" : " Euler-Bernoulli"));
      const Eigen::Vector3d along = Unit({0.2, 0.5, -0.7});
      const Eigen::Vector3d across = Across(along);
      const Cantilever tip =
          Solve(along, L, taper.R0, taper.R1,
                {P * across.x(), P * across.y(), P * across.z(), 0, 0, 0}, theory);
      const double expected = TaperedDeflection(P, L, taper.R0, taper.R1, shear);
      EXPECT_NEAR(tip.Displacement.dot(across), expected, 1e-6 * expected);
      // What is left after removing the part along the load must vanish: a round section does not
      // bend sideways, and linear theory gives no shortening along the beam.
      EXPECT_LT((tip.Displacement - tip.Displacement.dot(across) * across).norm(), 1e-9 * expected);
    }
  }
}

TEST(ClosedForm, FixedFreeStrutBucklesAtEulersLoad) {
  // One element per beam: the cubic shape functions give Euler's load within 1 %.
  const double L = 5.0;
  // So slender that shear lowers the buckling load by only about 0.02 %, which is why the
  // Timoshenko solve is held to Euler's value too.
  const double r = 0.05;
  const double I = 0.25 * Pi * r * r * r * r;
  const double P = 1.0;
  // A clamped-free strut buckles like a pinned one of twice its length, so the load is Pi^2 E I /
  // (2 L)^2, here about 0.102.
  const double euler = Pi * Pi * E * I / (4.0 * L * L);
  for (const Direction& direction : Directions) {
    for (BeamTheory theory : {BeamTheory::EulerBernoulli, BeamTheory::Timoshenko}) {
      SCOPED_TRACE(direction.Name);
      const Eigen::Vector3d along = Unit(direction.Along);
      const Eigen::Vector3d end = L * along;
      const auto lattice =
          MechanicsFixtures::SingleBeam({0.0, 0.0, 0.0}, {end.x(), end.y(), end.z()}, r, r);
      MechanicsSettings settings;
      settings.Solid = {E, Nu, 1.0};
      settings.Theory = theory;
      settings.Case = LoadCase::Custom;
      settings.BucklingModes = 2;
      // Points from the free end back to the clamp, so the strut is compressed and the buckling
      // factors come out positive.
      const Eigen::Vector3d push = -P * along;
      settings.Loads.Sets = {MechanicsFixtures::Clamp({0.0, 0.0, 0.0}),
                             MechanicsFixtures::Load({end.x(), end.y(), end.z()},
                                                     {push.x(), push.y(), push.z(), 0, 0, 0})};
      const MechanicsResult result = MechanicsFixtures::Solve(*lattice, settings);
      ASSERT_EQ(result.BucklingFactors.size(), 2U);
      // A factor multiplies the applied load, so factor times P is the critical load.
      EXPECT_NEAR(result.BucklingFactors[0] * P, euler, 0.01 * euler);
      // Bending either way across the round section: the same load twice.
      EXPECT_NEAR(result.BucklingFactors[1], result.BucklingFactors[0],
                  1e-6 * result.BucklingFactors[0]);
      // The mode moves the tip across the strut, not along it.
      const Eigen::Vector3d tip(&result.BucklingModes[0][3]);
      // The tip is the one node free to move, so a mode scaled to a largest translation component
      // of 1 must show that 1 here.
      EXPECT_NEAR(tip.cwiseAbs().maxCoeff(), 1.0, 1e-9);
      EXPECT_LT(std::fabs(tip.dot(along)), 1e-6);
    }
  }
}

} // namespace
