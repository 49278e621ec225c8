// The evaluation and the inverse of the common form.
//
// Evaluation: by A1..B4, ((x A2 + A1) + y A3) + (x A4) y, unless the fit
// kept its reduced form (the bilinear's, Transformation.h): then
// X0 + (((xr a2 + a1) + yr a3) + (xr a4) yr) in the coordinates reduced to
// the centroids, in which nothing large cancels.
//
// Inverse. When A4 = B4 = 0 (similarity, affine, rigid) the map is linear
// and the inverse is exact: x, y = M^-1 (X - A1, Y - B1) with the inverse of
// M = [A2 A3; B2 B3] formed once by its adjugate over its determinant; the
// error is a few units in the last place of the coordinates. The rigid's
// linear part is its rotation (A2 = B3 = cos t, B2 = -A3 = sin t), whose
// determinant cos^2 t + sin^2 t is 1 but for the rounding of the stored
// cosine and sine. Domain: finite coefficients with a regular linear part.
//
// The bilinear (an x y term) in closed form, in the reduced coordinates
// u = x - x0, v = y - y0 where the fit kept them (else u = x, v = y over
// A1..B4). With W = X - X0 - a1 and Z = Y - Y0 - b1,
//   W = a2 u + a3 v + a4 u v,   Z = b2 u + b3 v + b4 u v,
// b4 W - a4 Z removes u v and leaves the straight line
//   p u + q v = r,   p = a2 b4 - a4 b2, q = a3 b4 - a4 b3, r = b4 W - a4 Z,
// on which every preimage lies. Put into one equation, c2 u + c3 v + c4 u v
// = T (the one of a and b with the larger |c4|, so that c4 is not 0), it is
// a quadratic f(u) = alpha u^2 + beta u + gamma = 0 (when |q| >= |p|; in v
// when |p| > |q|, the roles of u and v swapped) with
//   alpha = c4 p, beta = c3 p - c2 q - c4 r, gamma = q T - c3 r.
// The map folds over along a straight line. Its Jacobian determinant is
//   det J = (a2 b3 - a3 b2) + p u - q v,
// and on the line of preimages f'(u) = 2 alpha u + beta = c4 det J (the
// u v terms cancel, as expanding shows). The two roots, where
// f'(u) = +-sqrt(beta^2 - 4 alpha gamma), thus lie on either side of the
// fold, and the inverse is the root where det J has the sign it has at the
// start point, the centroid of the control points, on whose side the map is
// one-to-one: s = sign(c4 det J there) (the other sign for the roots in v,
// where swapping u and v turns det J round), and
//   u = 2 gamma / (-beta - s sqrt(D))   when s beta >= 0,
//   u = (s sqrt(D) - beta) / (2 alpha)  otherwise,
// each the form that does not subtract nearly equal numbers; v follows from
// the line. A reference point with D < 0 has no preimage at all (NotFound);
// one whose only root lies beyond the fold (alpha = 0 and beta of the wrong
// sign, or a root whose det J rounds to the other sign) is refused
// (BeyondFold). Up to two Newton steps then polish the root, each kept only
// when it brings the images closer. A start point on the fold, a map whose
// columns and x y term are parallel (p = q = 0) or a value that is not
// finite refuse the point (NotFound).
#include "adjust/CommonFormModel.h"

#include <algorithm>
#include <cmath>

#include "adjust/CommonForm.h"

namespace coordconv {
namespace {

constexpr int kPolishingSteps = 2;

CommonForm FormOf(const std::vector<double>& c) { return {c[0], c[1], c[2], c[3]}; }

// det J of the common form at (x, y).
double JacobianDeterminant(const CommonForm& A, const CommonForm& B, double x, double y) {
  const double j11 = A[1] + A[3] * y;
  const double j12 = A[2] + A[3] * x;
  const double j21 = B[1] + B[3] * y;
  const double j22 = B[2] + B[3] * x;
  return j11 * j22 - j12 * j21;
}

// The common form as the inverse and the evaluation read it: reduced when
// the fit kept that form, else A1..B4 over unreduced coordinates.
struct Reduced {
  double x0 = 0.0, y0 = 0.0, X0 = 0.0, Y0 = 0.0;
  CommonForm a{}, b{};
};

Reduced ReducedOf(const Transformation& t) {
  Reduced r;
  if (!t.reducedForm) {
    r.a = FormOf(t.A);
    r.b = FormOf(t.B);
    return r;
  }
  r.x0 = t.x0;
  r.y0 = t.y0;
  r.X0 = t.X0;
  r.Y0 = t.Y0;
  const std::array<double, 8>& n = t.normalised;
  r.a = {n[0], n[1], n[2], n[3]};
  r.b = {n[4], n[5], n[6], n[7]};
  return r;
}

// The root of alpha w^2 + beta w + gamma = 0 at which 2 alpha w + beta has
// sign s (+1 or -1).
InverseOutcome RootOfSign(double alpha, double beta, double gamma, double s, double& w) {
  const double d = beta * beta - 4.0 * alpha * gamma;
  if (!std::isfinite(d)) return InverseOutcome::NotFound;
  if (d < 0.0) return InverseOutcome::NotFound;
  const double root = s * std::sqrt(d);
  if (s * beta >= 0.0) {
    const double den = -beta - root;
    if (den == 0.0) return InverseOutcome::NotFound;
    w = 2.0 * gamma / den;
  } else {
    if (alpha == 0.0) return InverseOutcome::BeyondFold;
    w = (root - beta) / (2.0 * alpha);
  }
  return std::isfinite(w) ? InverseOutcome::Found : InverseOutcome::NotFound;
}

double SignOf(double v) { return v > 0.0 ? 1.0 : -1.0; }

// The closed-form root (u, v) of W = a2 u + a3 v + a4 u v, Z = b2 u + b3 v +
// b4 u v on the side of the fold where det J has sign startSign.
InverseOutcome ClosedFormRoot(const CommonForm& a, const CommonForm& b, double W, double Z,
                              double startSign, double& u, double& v) {
  const double p = a[1] * b[3] - a[3] * b[1];
  const double q = a[2] * b[3] - a[3] * b[2];
  const double r = b[3] * W - a[3] * Z;
  const bool useA = std::fabs(a[3]) >= std::fabs(b[3]);
  const double c2 = useA ? a[1] : b[1];
  const double c3 = useA ? a[2] : b[2];
  const double c4 = useA ? a[3] : b[3];
  const double T = useA ? W : Z;
  if (p == 0.0 && q == 0.0) return InverseOutcome::NotFound;
  if (std::fabs(q) >= std::fabs(p)) {
    const double alpha = c4 * p;
    const double beta = (c3 * p - c2 * q) - c4 * r;
    const double gamma = q * T - c3 * r;
    const InverseOutcome o = RootOfSign(alpha, beta, gamma, SignOf(c4) * startSign, u);
    if (o != InverseOutcome::Found) return o;
    v = (r - p * u) / q;
  } else {
    const double alpha = c4 * q;
    const double beta = (c2 * q - c3 * p) - c4 * r;
    const double gamma = p * T - c2 * r;
    const InverseOutcome o = RootOfSign(alpha, beta, gamma, -SignOf(c4) * startSign, v);
    if (o != InverseOutcome::Found) return o;
    u = (r - q * v) / p;
  }
  return std::isfinite(u) && std::isfinite(v) ? InverseOutcome::Found : InverseOutcome::NotFound;
}

}  // namespace

TransformedPoint CommonFormModel::Evaluate(const Transformation& t, double x, double y) const {
  if (t.reducedForm) {
    const Reduced r = ReducedOf(t);
    const double xr = x - r.x0, yr = y - r.y0;
    return {r.X0 + ApplyCommonForm(r.a, xr, yr), r.Y0 + ApplyCommonForm(r.b, xr, yr)};
  }
  const std::vector<double>& A = t.A;
  const std::vector<double>& B = t.B;
  return {((x * A[1] + A[0]) + y * A[2]) + (x * A[3]) * y,
          ((x * B[1] + B[0]) + y * B[2]) + (x * B[3]) * y};
}

Jacobian CommonFormModel::JacobianAt(const Transformation& t, double x, double y) const {
  if (t.reducedForm) {
    const Reduced r = ReducedOf(t);
    const double xr = x - r.x0, yr = y - r.y0;
    return {r.a[1] + r.a[3] * yr, r.a[2] + r.a[3] * xr, r.b[1] + r.b[3] * yr, r.b[2] + r.b[3] * xr};
  }
  return {t.A[1] + t.A[3] * y, t.A[2] + t.A[3] * x, t.B[1] + t.B[3] * y, t.B[2] + t.B[3] * x};
}

PreparedInverse CommonFormModel::PrepareInverse(const Transformation& t, double startX,
                                                double startY) const {
  PreparedInverse inv;
  const CommonForm A = FormOf(t.A), B = FormOf(t.B);
  inv.startX = startX;
  inv.startY = startY;
  inv.newton = A[3] != 0.0 || B[3] != 0.0;
  if (inv.newton) {
    const Reduced r = ReducedOf(t);
    inv.startDeterminant = JacobianDeterminant(r.a, r.b, startX - r.x0, startY - r.y0);
  }
  const double det = A[1] * B[2] - A[2] * B[1];
  inv.valid = det != 0.0 && std::isfinite(det);
  if (!inv.valid) {
    // A bilinear map may still be regular away from the origin; its
    // inverse needs no inverse of the linear part.
    inv.valid = inv.newton;
    return inv;
  }
  inv.i11 = B[2] / det;
  inv.i12 = -A[2] / det;
  inv.i21 = -B[1] / det;
  inv.i22 = A[1] / det;
  return inv;
}

InverseOutcome CommonFormModel::Invert(const Transformation& t, const PreparedInverse& inv,
                                       double X, double Y, double& x, double& y) const {
  const CommonForm A = FormOf(t.A), B = FormOf(t.B);
  if (!inv.newton) {
    if (!inv.valid) return InverseOutcome::NotFound;
    const double dX = X - A[0];
    const double dY = Y - B[0];
    x = inv.i11 * dX + inv.i12 * dY;
    y = inv.i21 * dX + inv.i22 * dY;
    return std::isfinite(x) && std::isfinite(y) ? InverseOutcome::Found : InverseOutcome::NotFound;
  }

  const Reduced r = ReducedOf(t);
  const double start = inv.startDeterminant;
  if (!(start > 0.0 || start < 0.0) || !std::isfinite(start)) return InverseOutcome::NotFound;
  const double W = (X - r.X0) - r.a[0];
  const double Z = (Y - r.Y0) - r.b[0];
  double u = 0.0, v = 0.0;
  const InverseOutcome found = ClosedFormRoot(r.a, r.b, W, Z, SignOf(start), u, v);
  if (found != InverseOutcome::Found) return found;
  // Polish: Newton's steps on the reduced equations, each kept only when it
  // brings the image closer to (X, Y).
  const auto misfit = [&](double uu, double vv, double& fx, double& fy) {
    fx = ApplyCommonForm(r.a, uu, vv) - (X - r.X0);
    fy = ApplyCommonForm(r.b, uu, vv) - (Y - r.Y0);
    return std::max(std::fabs(fx), std::fabs(fy));
  };
  double fx = 0.0, fy = 0.0;
  double worst = misfit(u, v, fx, fy);
  for (int step = 0; step < kPolishingSteps && worst > 0.0; ++step) {
    const double j11 = r.a[1] + r.a[3] * v;
    const double j12 = r.a[2] + r.a[3] * u;
    const double j21 = r.b[1] + r.b[3] * v;
    const double j22 = r.b[2] + r.b[3] * u;
    const double det = j11 * j22 - j12 * j21;
    if (det == 0.0 || !std::isfinite(det)) break;
    const double nu = u - (j22 * fx - j12 * fy) / det;
    const double nv = v - (j11 * fy - j21 * fx) / det;
    double gx = 0.0, gy = 0.0;
    const double better = misfit(nu, nv, gx, gy);
    if (!(better < worst)) break;
    u = nu;
    v = nv;
    fx = gx;
    fy = gy;
    worst = better;
  }
  // Only a root on the start point's side of the fold is the inverse.
  const double here = JacobianDeterminant(r.a, r.b, u, v);
  if (!((here > 0.0 && start > 0.0) || (here < 0.0 && start < 0.0)))
    return InverseOutcome::BeyondFold;
  x = r.x0 + u;
  y = r.y0 + v;
  return std::isfinite(x) && std::isfinite(y) ? InverseOutcome::Found : InverseOutcome::NotFound;
}

}  // namespace coordconv
