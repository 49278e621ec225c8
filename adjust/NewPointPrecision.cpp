// The precision of transformed new points (AnalysisEngine.h): their
// standard deviations and standard error ellipses from s0^2 A_k Qxx A_k^T,
// and their external reliability, the largest shift
// max_i |A_k Qxx a_i^T p_i MDB_i| that an undetected blunder of the size of
// an observation's minimal detectable bias causes. A_k Qxx a_i^T is the dot
// product of the whitened rows w = R^-T a of the two points, the control
// points' whitened once and stored by columns. A point without an image
// (beyond a projective's horizon, or out of the range of doubles) gets no
// figures.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "adjust/AnalysisEngine.h"

namespace coordconv {
namespace {

inline std::size_t V(int i) { return static_cast<std::size_t>(i); }

std::optional<double> Sd(const std::optional<double>& sigma0, double q) {
  if (!sigma0) return std::nullopt;
  return *sigma0 * std::sqrt(std::max(q, 0.0));
}

// The cofactors between the design rows of two points: row_a(1) Qxx
// row_b(2)^T for a, b in {X, Y}. Separable fits (affine, bilinear,
// polynomials) have X rows over the X unknowns only, so xy = yx = 0.
struct Cross {
  double xx = 0.0, xy = 0.0, yx = 0.0, yy = 0.0;
};

Cross CrossOf(const FittedModel& f, const WhitenedPoint& p1, const WhitenedPoint& p2) {
  const int m = f.design.m;
  Cross c;
  c.xx = Dot(p1.x, p2.x, m);
  if (f.design.separable) {
    c.yy = c.xx;
    return c;
  }
  c.xy = Dot(p1.x, p2.y, m);
  c.yx = Dot(p1.y, p2.x, m);
  c.yy = Dot(p1.y, p2.y, m);
  return c;
}

// The standard error ellipse of a point from its 2 x 2 cofactor block c:
// Sigma = s0^2 c, semi-axes from the eigenvalues in closed form, the major
// axis's direction from +X towards +Y by 0.5 atan2(2 sxy, sxx - syy).
NewPointAnalysis::Ellipse EllipseOf(double s0, const Cross& c) {
  const double s2 = s0 * s0;
  const double sxx = s2 * c.xx, syy = s2 * c.yy, sxy = s2 * (0.5 * (c.xy + c.yx));
  const double mean = 0.5 * (sxx + syy);
  const double half = 0.5 * (sxx - syy);
  const double d = std::sqrt(half * half + sxy * sxy);
  NewPointAnalysis::Ellipse e;
  e.a = std::sqrt(std::max(mean + d, 0.0));
  e.b = std::sqrt(std::max(mean - d, 0.0));
  if (e.a - e.b <= 1e-9 * e.a) return e;
  double gon = 0.5 * std::atan2(2.0 * sxy, sxx - syy) * (200.0 / std::numbers::pi);
  if (gon < 0.0) gon = gon + 200.0;
  if (gon >= 200.0) gon = 0.0;
  e.thetaGon = gon;
  return e;
}

// c[i] = w . (column i of the table's rows), summed in the order of Dot.
void CofactorsWith(const DesignRow& w, const std::vector<double>& rows, std::size_t n, int m,
                   double* c) {
  std::fill(c, c + n, 0.0);
  for (int j = 0; j < m; ++j) {
    const double a = w[V(j)];
    const double* column = &rows[V(j) * n];
    for (std::size_t i = 0; i < n; ++i) c[i] = c[i] + a * column[i];
  }
}

// The largest shift of the point whose whitened rows are `w` that a blunder
// of the size of an observation's MDB causes: A_k Qxx a_i^T p_i MDB_i over
// every observation i in the fit; none without any MDB. The squares of the
// shifts are compared, and the root taken of the largest: the root is
// monotonic and correctly rounded, so that this is the largest root.
std::optional<double> ExternalReliability(const ReliabilityTable& t, const WhitenedPoint& w,
                                          std::vector<double>& scratch) {
  if (!t.any) return std::nullopt;
  const std::size_t n = t.n;
  scratch.resize(t.separable ? n : 4 * n);
  double* xx = scratch.data();
  CofactorsWith(w.x, t.x, n, t.m, xx);
  double largest = -1.0;
  if (t.separable) {
    // X rows over the X unknowns only: a blunder in x moves X alone.
    for (std::size_t i = 0; i < n; ++i) {
      const double c = xx[i] * t.weight[i];
      if (t.hasX[i]) {
        const double dx = c * t.mdbX[i];
        largest = std::max(largest, dx * dx);
      }
      if (t.hasY[i]) {
        const double dy = c * t.mdbY[i];
        largest = std::max(largest, dy * dy);
      }
    }
  } else {
    double* xy = xx + n;
    double* yx = xy + n;
    double* yy = yx + n;
    CofactorsWith(w.x, t.y, n, t.m, xy);
    CofactorsWith(w.y, t.x, n, t.m, yx);
    CofactorsWith(w.y, t.y, n, t.m, yy);
    for (std::size_t i = 0; i < n; ++i) {
      if (t.hasX[i]) {
        const double dx = xx[i] * t.weight[i] * t.mdbX[i], dy = yx[i] * t.weight[i] * t.mdbX[i];
        largest = std::max(largest, dx * dx + dy * dy);
      }
      if (t.hasY[i]) {
        const double dx = xy[i] * t.weight[i] * t.mdbY[i], dy = yy[i] * t.weight[i] * t.mdbY[i];
        largest = std::max(largest, dx * dx + dy * dy);
      }
    }
  }
  return std::sqrt(largest);
}

}  // namespace

ReliabilityTable ReliabilityTableOf(const FittedModel& f, const Solution& a) {
  ReliabilityTable t;
  const std::size_t n = a.points.size();
  t.n = n;
  t.m = f.design.m;
  t.separable = f.design.separable;
  t.x.resize(V(t.m) * n);
  if (!t.separable) t.y.resize(V(t.m) * n);
  t.weight.resize(n);
  t.mdbX.assign(n, 0.0);
  t.mdbY.assign(n, 0.0);
  t.hasX.assign(n, 0);
  t.hasY.assign(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const WhitenedPoint& w = f.whitened[i];
    for (std::size_t j = 0; j < V(t.m); ++j) {
      t.x[j * n + i] = w.x[j];
      if (!t.separable) t.y[j * n + i] = w.y[j];
    }
    t.weight[i] = f.Weight(i);
    const PointAnalysis& p = a.points[i];
    if (p.mdbX) {
      t.hasX[i] = 1;
      t.mdbX[i] = *p.mdbX;
    }
    if (p.mdbY) {
      t.hasY[i] = 1;
      t.mdbY[i] = *p.mdbY;
    }
    t.any = t.any || p.mdbX || p.mdbY;
  }
  return t;
}

NewPointAnalysis NewPointOf(const FittedModel& f, const Solution& a, const ReliabilityTable& table,
                            std::vector<double>& scratch, std::int32_t id, double x, double y) {
  NewPointAnalysis np;
  np.id = id;
  np.x = x;
  np.y = y;
  constexpr double kNoFigure = std::numeric_limits<double>::quiet_NaN();
  if (f.model->BeyondHorizon(a.transformation, np.x, np.y)) {
    np.status = NewPointAnalysis::Status::BeyondHorizon;
    np.X = np.Y = kNoFigure;
    return np;
  }
  const TransformedPoint t = f.model->Evaluate(a.transformation, np.x, np.y);
  if (!std::isfinite(t.X) || !std::isfinite(t.Y)) {
    np.status = NewPointAnalysis::Status::OutOfRange;
    np.X = np.Y = kNoFigure;
    return np;
  }
  np.X = t.X;
  np.Y = t.Y;
  const WhitenedPoint w = f.WhitenedAt(np.x, np.y);
  const Cross own = CrossOf(f, w, w);
  np.sdX = Sd(a.sigma0, own.xx);
  np.sdY = Sd(a.sigma0, own.yy);
  if (a.sigma0) np.ellipse = EllipseOf(*a.sigma0, own);
  np.externalReliability = ExternalReliability(table, w, scratch);
  return np;
}

}  // namespace coordconv
