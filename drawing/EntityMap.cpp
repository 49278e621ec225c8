#include "drawing/EntityMap.h"

#include <cmath>
#include <numbers>

namespace coordconv::drawing {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// Conformal within rounding: the two columns of j of equal length and at
// right angles.
bool IsConformal(const Jacobian& j) {
  const double scale = std::abs(j.dXdx) + std::abs(j.dYdx) + std::abs(j.dXdy) + std::abs(j.dYdy);
  const double tol = 1e-12 * scale;
  const bool direct = std::abs(j.dXdx - j.dYdy) <= tol && std::abs(j.dXdy + j.dYdx) <= tol;
  const bool mirror = std::abs(j.dXdx + j.dYdy) <= tol && std::abs(j.dXdy - j.dYdx) <= tol;
  return direct || mirror;
}

}  // namespace

double NormalDegrees(double degrees) {
  double d = std::fmod(degrees, 360.0);
  if (d < 0.0) d += 360.0;
  if (d >= 360.0) d -= 360.0;
  return d;
}

EntityMap::EntityMap(const curves::PlaneMap& map, const Jacobian& linear, bool flipped)
    : map_(map), j_(linear), flipped_(flipped) {
  if (flipped_) {
    // F J F with F = diag(-1, 1).
    j_.dXdy = -j_.dXdy;
    j_.dYdx = -j_.dYdx;
  }
  determinant_ = j_.dXdx * j_.dYdy - j_.dXdy * j_.dYdx;
  conformal_ = map.Class() == MapClass::Conformal || IsConformal(j_);
  rotation_ = std::atan2(j_.dYdx, j_.dXdx);
  rotationDegrees_ = rotation_ / kDegree;
  scale_ = conformal_ ? std::hypot(j_.dXdx, j_.dYdx) : std::sqrt(std::abs(determinant_));
}

std::optional<Point2> EntityMap::Apply(Point2 p) const {
  if (flipped_) p.x = -p.x;
  std::optional<Point2> q = map_.Apply(p);
  if (q && flipped_) q->x = -q->x;
  if (q && !(std::isfinite(q->x) && std::isfinite(q->y))) return std::nullopt;
  return q;
}

Point2 EntityMap::Vector(Point2 v) const {
  return {j_.dXdx * v.x + j_.dXdy * v.y, j_.dYdx * v.x + j_.dYdy * v.y};
}

Point2 EntityMap::Direction(Point2 v) const {
  const Point2 w = Vector(v);
  const double n = std::hypot(w.x, w.y);
  return n > 0.0 ? Point2{w.x / n, w.y / n} : w;
}

double EntityMap::AngleDegrees(double degrees) const {
  if (conformal_)
    return NormalDegrees(Mirrors() ? rotationDegrees_ - degrees : degrees + rotationDegrees_);
  const double a = degrees * kDegree;
  const Point2 w = Vector({std::cos(a), std::sin(a)});
  return NormalDegrees(std::atan2(w.y, w.x) / kDegree);
}

Ellipse LinearImageOfEllipse(const Ellipse& e, const Jacobian& j, Point2 centreImage) {
  // The image is c' + a cos t + b sin t with a, b the images of the major
  // and minor semi-axes (conjugate diameters); its axes lie at t0 with
  // tan 2 t0 = 2 a.b / (|a|^2 - |b|^2).
  const Point2 minor{-e.major.y * e.ratio, e.major.x * e.ratio};
  const Point2 a{j.dXdx * e.major.x + j.dXdy * e.major.y, j.dYdx * e.major.x + j.dYdy * e.major.y};
  const Point2 b{j.dXdx * minor.x + j.dXdy * minor.y, j.dYdx * minor.x + j.dYdy * minor.y};
  const double ab = a.x * b.x + a.y * b.y;
  const double aa = a.x * a.x + a.y * a.y, bb = b.x * b.x + b.y * b.y;
  double t0 = 0.5 * std::atan2(2.0 * ab, aa - bb);
  Point2 p{a.x * std::cos(t0) + b.x * std::sin(t0), a.y * std::cos(t0) + b.y * std::sin(t0)};
  Point2 q{-a.x * std::sin(t0) + b.x * std::cos(t0), -a.y * std::sin(t0) + b.y * std::cos(t0)};
  double pl = std::hypot(p.x, p.y), ql = std::hypot(q.x, q.y);
  if (ql > pl) {
    // The other axis is the longer: start a quarter turn later.
    t0 += std::numbers::pi / 2.0;
    const Point2 np = q;
    q = {-p.x, -p.y};
    p = np;
    std::swap(pl, ql);
  }
  // Now the image is c' + p cos(t - t0) + q sin(t - t0); q runs
  // counter-clockwise from p when the map keeps orientation.
  const bool reversed = p.x * q.y - p.y * q.x < 0.0;
  Ellipse out;
  out.centre = centreImage;
  out.major = p;
  out.ratio = pl > 0.0 ? std::min(1.0, ql / pl) : 1.0;
  const double whole = 2.0 * std::numbers::pi;
  const bool full =
      std::abs(e.end - e.start - whole) <= 1e-12 * whole || (e.start == 0.0 && e.end == whole);
  if (full) {
    out.start = 0.0;
    out.end = whole;
    return out;
  }
  double s = e.start - t0, t = e.end - t0;
  if (reversed) {
    const double ns = -t, nt = -s;
    s = ns;
    t = nt;
  }
  s = std::fmod(s, whole);
  if (s < 0.0) s += whole;
  t = std::fmod(t, whole);
  if (t < 0.0) t += whole;
  out.start = s;
  out.end = t;
  return out;
}

}  // namespace coordconv::drawing
