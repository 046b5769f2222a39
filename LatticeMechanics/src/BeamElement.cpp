#include "BeamElement.h"

#include "MathConstants.h"

#include <array>
#include <cmath>

namespace LatticeMechanics {

namespace {

constexpr int QuadraturePoints = 16;

struct GaussRule {
  std::array<double, QuadraturePoints> Points{};
  std::array<double, QuadraturePoints> Weights{};
};

// Gauss-Legendre points and weights on [0, 1], by Newton's method on the Legendre polynomial.
GaussRule MakeGaussRule() {
  GaussRule rule;
  const int n = QuadraturePoints;
  for (int i = 0; i < n; ++i) {
    double x = std::cos(Pi * (i + 0.75) / (n + 0.5));
    double derivative = 0.0;
    for (int iteration = 0; iteration < 100; ++iteration) {
      double p0 = 1.0;
      double p1 = x;
      for (int k = 2; k <= n; ++k) {
        const double p2 = ((2.0 * k - 1.0) * x * p1 - (k - 1.0) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      derivative = n * (x * p1 - p0) / (x * x - 1.0);
      const double step = p1 / derivative;
      x -= step;
      if (std::fabs(step) < 1e-16) {
        break;
      }
    }
    rule.Points[static_cast<std::size_t>(i)] = 0.5 * (1.0 - x);
    rule.Weights[static_cast<std::size_t>(i)] = 1.0 / ((1.0 - x * x) * derivative * derivative);
  }
  return rule;
}

const GaussRule& Gauss() {
  static const GaussRule rule = MakeGaussRule();
  return rule;
}

} // namespace

double BeamElement::ShearCoefficient(double poissonRatio) {
  return 6.0 * (1.0 + poissonRatio) / (7.0 + 6.0 * poissonRatio);
}

BeamElement::BeamElement(const Eigen::Vector3d& start, const Eigen::Vector3d& end,
                         double startRadius, double endRadius, const Material& material,
                         BeamTheory theory) {
  const Eigen::Vector3d along = end - start;
  BeamLength = along.norm();
  const Eigen::Vector3d ex = along / BeamLength;
  const Eigen::Vector3d helper =
      std::fabs(ex.x()) < 0.9 ? Eigen::Vector3d::UnitX() : Eigen::Vector3d::UnitY();
  const Eigen::Vector3d ey = (helper - helper.dot(ex) * ex).normalized();
  const Eigen::Vector3d ez = ex.cross(ey);
  Rotation.row(0) = ex;
  Rotation.row(1) = ey;
  Rotation.row(2) = ez;

  // Flexibility of the end against the start held: loads q = (N, Vy, Vz, T, My, Mz) at the end
  // give section forces N, Vy, Vz, T, My - (L - x) Vz, Mz + (L - x) Vy at x.
  const double E = material.YoungsModulus;
  const double G = E / (2.0 * (1.0 + material.PoissonRatio));
  const double kappa = ShearCoefficient(material.PoissonRatio);
  const bool shear = theory == BeamTheory::Timoshenko;
  const double L = BeamLength;
  double axial = 0.0;   // integral of 1 / EA
  double shearFl = 0.0; // integral of 1 / kGA
  double torsion = 0.0; // integral of 1 / GJ
  double bend0 = 0.0;   // integral of 1 / EI
  double bend1 = 0.0;   // integral of (L - x) / EI
  double bend2 = 0.0;   // integral of (L - x)^2 / EI
  const GaussRule& rule = Gauss();
  for (int i = 0; i < QuadraturePoints; ++i) {
    const double t = rule.Points[static_cast<std::size_t>(i)];
    const double w = rule.Weights[static_cast<std::size_t>(i)] * L;
    const double r = startRadius + (endRadius - startRadius) * t;
    const double area = Pi * r * r;
    const double inertia = 0.25 * Pi * r * r * r * r;
    const double arm = L * (1.0 - t);
    axial += w / (E * area);
    shearFl += shear ? w / (kappa * G * area) : 0.0;
    torsion += w / (G * 2.0 * inertia);
    bend0 += w / (E * inertia);
    bend1 += w * arm / (E * inertia);
    bend2 += w * arm * arm / (E * inertia);
  }
  Eigen::Matrix<double, 6, 6> flexibility = Eigen::Matrix<double, 6, 6>::Zero();
  flexibility(0, 0) = axial;
  flexibility(1, 1) = shearFl + bend2;
  flexibility(2, 2) = shearFl + bend2;
  flexibility(3, 3) = torsion;
  flexibility(4, 4) = bend0;
  flexibility(5, 5) = bend0;
  flexibility(1, 5) = flexibility(5, 1) = bend1;
  flexibility(2, 4) = flexibility(4, 2) = -bend1;
  const Eigen::Matrix<double, 6, 6> endStiffness = flexibility.inverse();

  // The start's loads balance the end's: f1 = -F, m1 = -(M + L ex x F).
  Eigen::Matrix<double, 6, 6> balance = -Eigen::Matrix<double, 6, 6>::Identity();
  balance(4, 2) = L;
  balance(5, 1) = -L;
  Local.block<6, 6>(0, 0) = balance * endStiffness * balance.transpose();
  Local.block<6, 6>(0, 6) = balance * endStiffness;
  Local.block<6, 6>(6, 0) = endStiffness * balance.transpose();
  Local.block<6, 6>(6, 6) = endStiffness;
  // Symmetric to the last bit, for the assembly that keeps one triangle.
  Local = 0.5 * (Local + Local.transpose()).eval();
}

BeamElement::Matrix12 BeamElement::GlobalStiffness() const {
  Matrix12 transform = Matrix12::Zero();
  for (Eigen::Index block = 0; block < 4; ++block) {
    transform.block<3, 3>(3 * block, 3 * block) = Rotation;
  }
  Matrix12 global = transform.transpose() * Local * transform;
  return 0.5 * (global + global.transpose());
}

BeamElement::Vector12 BeamElement::ToLocal(const Vector12& global) const {
  Vector12 local;
  for (Eigen::Index block = 0; block < 4; ++block) {
    local.segment<3>(3 * block) = Rotation * global.segment<3>(3 * block);
  }
  return local;
}

BeamElement::Vector12 BeamElement::ToGlobal(const Vector12& local) const {
  Vector12 global;
  for (Eigen::Index block = 0; block < 4; ++block) {
    global.segment<3>(3 * block) = Rotation.transpose() * local.segment<3>(3 * block);
  }
  return global;
}

} // namespace LatticeMechanics
