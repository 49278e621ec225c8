#include "pointfile/PlaneTransform.h"

#include <algorithm>
#include <cmath>

#include "adjust/Models.h"

namespace coordconv::pointfile {
namespace {

constexpr int kMaxNewtonSteps = 50;
constexpr double kNewtonTolerance = 1e-9;

}  // namespace

bool Forward(const PlaneTransform& t, double x, double y, double& X, double& Y) {
  X = ApplyCommonForm(t.A, x, y);
  Y = ApplyCommonForm(t.B, x, y);
  return std::isfinite(X) && std::isfinite(Y);
}

InverseTransform::InverseTransform(const PlaneTransform& t)
    : t_(t), bilinear_(t.A[4] != 0.0 || t.B[4] != 0.0) {
  const double det = t.A[2] * t.B[3] - t.A[3] * t.B[2];
  valid_ = det != 0.0 && std::isfinite(det);
  if (!valid_) {
    // A bilinear map may still be regular away from the origin; Newton's
    // method then works from its Jacobian at the start point alone.
    valid_ = bilinear_;
    return;
  }
  i11_ = t.B[3] / det;
  i12_ = -t.A[3] / det;
  i21_ = -t.B[2] / det;
  i22_ = t.A[2] / det;
}

bool InverseTransform::Apply(double X, double Y, double& x, double& y) const {
  if (!bilinear_) {
    if (!valid_) return false;
    const double dX = X - t_.A[1];
    const double dY = Y - t_.B[1];
    x = i11_ * dX + i12_ * dY;
    y = i21_ * dX + i22_ * dY;
    return std::isfinite(x) && std::isfinite(y);
  }

  // One Newton step from the start point is the linearisation there.
  x = t_.startX;
  y = t_.startY;
  for (int step = 0; step < kMaxNewtonSteps; ++step) {
    const double fx = ApplyCommonForm(t_.A, x, y) - X;
    const double fy = ApplyCommonForm(t_.B, x, y) - Y;
    const double j11 = t_.A[2] + t_.A[4] * y;
    const double j12 = t_.A[3] + t_.A[4] * x;
    const double j21 = t_.B[2] + t_.B[4] * y;
    const double j22 = t_.B[3] + t_.B[4] * x;
    const double det = j11 * j22 - j12 * j21;
    if (det == 0.0 || !std::isfinite(det)) return false;
    const double dx = (j22 * fx - j12 * fy) / det;
    const double dy = (j11 * fy - j21 * fx) / det;
    x -= dx;
    y -= dy;
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    const double size = std::max({1.0, std::fabs(x), std::fabs(y)});
    if (step > 0 && std::fabs(dx) <= kNewtonTolerance * size &&
        std::fabs(dy) <= kNewtonTolerance * size)
      return true;
  }
  return false;
}

}  // namespace coordconv::pointfile
