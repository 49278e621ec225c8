// The analysis of a least-squares fit: redundancy, s0, the cofactors of the
// unknowns, redundancy numbers, Pope's tau test, the comparison of the three
// models, and the precision of the transformed new points.
//
// Method: the coefficients are FitModel's, and the residuals shown are
// formed exactly as the results window forms them (ApplyCommonForm(c, x, y)
// minus the known coordinate), so every figure belongs to the solution
// shown. The statistics (vtv, s0, tau, F) use FitModel's residuals formed in
// coordinates reduced to the centroid, which carry none of the 1e-9 m of
// rounding that national-grid coordinates put into the shown ones: that
// rounding, divided by s0 sqrt(r_i), would cost tau its sixth decimal, and
// the difference of two nearly equal sums in F more. The cofactor matrix is
// FitModel's inverse of the unit-weight normal matrix in reduced measured
// coordinates (xr = x - xc, yr = y - yc), over the reduced unknowns:
//   similarity  rows (1, 0, xr, -yr) and (0, 1, yr, xr)   unknowns c1 c2 a b
//   affine      row  (1, xr, yr)           for X and for Y, one inverse
//   bilinear    row  (1, xr, yr, xr yr)    for X and for Y, one inverse
// Whatever a design row multiplies (h_ii = a Q a^T of the control points,
// the variances of transformed new points) is formed with reduced rows and
// this inverse. The cofactors of the common-form unknowns follow exactly
// from the reduction: with J the Jacobian of the common-form unknowns by the
// reduced ones (A1 = Xc + c1 - c2 xc - c3 yc + c4 xc yc, A2 = c2 - c4 yc,
// A3 = c3 - c4 xc, A4 = c4; for the similarity A1 = Xc + c1 - a xc + b yc,
// B1 = Yc + c2 - b xc - a yc), Qxx = J Q J^T. From raw national-grid
// coordinates the normal matrix of the bilinear model would have a
// condition number of about 1e40.
//
// The outlier test is Pope's tau test, one observation at a time:
// tau_i = v_i / (s0 sqrt(r_i)) against tau_c = sqrt(r) t / sqrt(r - 1 + t^2),
// t the (1 - alpha0 / 2) quantile of Student's t with r - 1 degrees of
// freedom, alpha0 = 1 - 0.95^(1 / (2n)) so that the family of 2n tests keeps
// the level 0.05. The models are compared by F = ((vtv_s - vtv_l) / 2) /
// (vtv_l / r_l) with p = P(F(2, r_l) > F). Both distributions are
// Boost.Math's, which errs by a few units of the last digit.
//
// Accuracy, against the exact analysis of the same doubles in 100-digit
// arithmetic (tests/adjust/analysis_test.cpp), for every model on the Greek
// grid (4.8e5, 4.2e6) and near 1e7, 5 to 40 points: s0, vtv and every
// standard deviation within 5e-12 relative (the rounding of local measured
// coordinates reduced to their centroid; 1e-15 where both systems are
// national-grid sized); the cofactors within 2e-14 of
// sqrt(q_ii q_jj); redundancy numbers within 1e-14; tau and tau_c within
// 1e-10; F within 2e-11 relative and p within 1e-11; residuals and
// transformed points FitModel's (within 3e-9 m).
//
// Domain: what FitModel fits. A fit whose s0 is at most 1e-12 times the
// largest known coordinate is exact: its residuals are rounding noise, and
// it gets no tau, no test and no F.
#include "adjust/Analysis.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/students_t.hpp>

#include "adjust/Cholesky.h"
#include "adjust/ConvexHull.h"

namespace coordconv {
namespace {

inline std::size_t V(int i) { return static_cast<std::size_t>(i); }

// Errors reported by return values, never by exceptions.
using Quiet = boost::math::policies::policy<
    boost::math::policies::domain_error<boost::math::policies::ignore_error>,
    boost::math::policies::pole_error<boost::math::policies::ignore_error>,
    boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::evaluation_error<boost::math::policies::ignore_error>,
    boost::math::policies::rounding_error<boost::math::policies::ignore_error>>;

using Matrix4 = std::array<std::array<double, 4>, 4>;
using Row4 = std::array<double, 4>;

// One model fitted: its residuals as the results window has them, and the
// statistics from the residuals formed in reduced coordinates.
struct Fitted {
  std::int16_t status = 1;
  Coefficients c;
  FitDetail detail;
  std::vector<double> vx, vy;  // positions 1..n, as the results window shows them
  double sumVx2 = 0.0, sumVy2 = 0.0;
  double vtv = 0.0;  // of the accurate residuals
  int r = 0;
  std::optional<double> sigma0;
  bool exact = false;
};

Fitted FitAndMeasure(int kind, const ControlPoints& pts, double largestKnown) {
  Fitted f;
  f.c = FitModel(kind, pts, f.status, f.detail);
  if (f.status != kSolveOk) return f;
  const int n = pts.n;
  f.vx.assign(V(n + 1), 0.0);
  f.vy.assign(V(n + 1), 0.0);
  for (int i = 1; i <= n; ++i) {
    const auto k = V(i);
    f.vx[k] = ApplyCommonForm(f.c.A, pts.MeasX[k], pts.MeasY[k]) - pts.KnownX[k];
    f.vy[k] = ApplyCommonForm(f.c.B, pts.MeasX[k], pts.MeasY[k]) - pts.KnownY[k];
    f.sumVx2 = f.sumVx2 + f.vx[k] * f.vx[k];
    f.sumVy2 = f.sumVy2 + f.vy[k] * f.vy[k];
    f.vtv = f.vtv + f.detail.vx[k] * f.detail.vx[k];
    f.vtv = f.vtv + f.detail.vy[k] * f.detail.vy[k];
  }
  f.r = 2 * n - UnknownsOf(kind);
  if (f.r > 0) f.sigma0 = std::sqrt(f.vtv / f.r);
  f.exact = !f.sigma0 || *f.sigma0 <= kExactFitRelative * largestKnown;
  return f;
}

// The reduced observation rows of one point: the X row and the Y row over
// the reduced unknowns (for the affine and bilinear models the two are the
// same row, over the unknowns of X or of Y).
void ReducedRows(int kind, double xr, double yr, Row4& rowX, Row4& rowY) {
  if (kind == kSimilarity) {
    rowX = {1.0, 0.0, xr, -yr};
    rowY = {0.0, 1.0, yr, xr};
  } else {
    rowX = {1.0, xr, yr, kind == kBilinear ? xr * yr : 0.0};
    rowY = rowX;
  }
}

double QuadraticForm(const Matrix4& q, int m, const Row4& a) {
  double sum = 0.0;
  for (int i = 0; i < m; ++i) {
    double row = 0.0;
    for (int j = 0; j < m; ++j) row = row + q[V(i)][V(j)] * a[V(j)];
    sum = sum + a[V(i)] * row;
  }
  return sum;
}

// J Q J^T for m x m matrices.
Matrix4 Congruence(const Matrix4& j, const Matrix4& q, int m) {
  Matrix4 jq{}, out{};
  for (int a = 0; a < m; ++a)
    for (int b = 0; b < m; ++b) {
      double s = 0.0;
      for (int k = 0; k < m; ++k) s = s + j[V(a)][V(k)] * q[V(k)][V(b)];
      jq[V(a)][V(b)] = s;
    }
  for (int a = 0; a < m; ++a)
    for (int b = 0; b < m; ++b) {
      double s = 0.0;
      for (int k = 0; k < m; ++k) s = s + jq[V(a)][V(k)] * j[V(b)][V(k)];
      out[V(a)][V(b)] = s;
    }
  return out;
}

// The Jacobian of the common-form unknowns of one block by the reduced ones.
Matrix4 ReductionJacobian(int kind, double xc, double yc) {
  if (kind == kSimilarity)  // (A1, B1, a, b) by (c1, c2, a, b)
    return {
        {{1.0, 0.0, -xc, yc}, {0.0, 1.0, -yc, -xc}, {0.0, 0.0, 1.0, 0.0}, {0.0, 0.0, 0.0, 1.0}}};
  if (kind == kAffine)  // (A1, A2, A3) by (c1, c2, c3)
    return {{{1.0, -xc, -yc, 0.0}, {0.0, 1.0, 0.0, 0.0}, {0.0, 0.0, 1.0, 0.0}, {}}};
  return {
      {{1.0, -xc, -yc, xc * yc}, {0.0, 1.0, 0.0, -yc}, {0.0, 0.0, 1.0, -xc}, {0.0, 0.0, 0.0, 1.0}}};
}

// The angle in [0, full) from radians in (-pi, pi].
double FullCircle(double radians, double full) {
  double v = radians * (full / (2.0 * std::numbers::pi));
  if (v < 0.0) v = v + full;
  if (v >= full) v = 0.0;
  return v;
}

std::optional<double> Sd(const std::optional<double>& sigma0, double q) {
  if (!sigma0) return std::nullopt;
  return *sigma0 * std::sqrt(std::max(q, 0.0));
}

}  // namespace

int UnknownsOf(int kind) {
  switch (kind) {
    case kSimilarity:
      return 4;
    case kAffine:
      return 6;
    case kBilinear:
      return 8;
    default:
      return 0;
  }
}

FitAnalysis AnalyseFit(int kind, const AnalysisInput& input, std::int16_t& Status) {
  Status = 1;
  FitAnalysis a;
  if (kind != kSimilarity && kind != kAffine && kind != kBilinear) return a;
  const ControlPoints& pts = input.control;
  const int n = pts.n;

  double largestKnown = 0.0;
  for (int i = 1; i <= n; ++i)
    largestKnown = std::max({largestKnown, std::abs(pts.KnownX[V(i)]), std::abs(pts.KnownY[V(i)])});

  // Every model the points can fit; the smaller models fitting exactly make
  // the larger ones exact, whatever their s0 (which divides by a smaller r).
  std::array<Fitted, 4> fits;
  for (int k = kSimilarity; k <= kBilinear; ++k) {
    fits[V(k)] = FitAndMeasure(k, pts, largestKnown);
    if (k > kSimilarity && fits[V(k - 1)].status == kSolveOk && fits[V(k - 1)].exact)
      fits[V(k)].exact = true;
  }
  const Fitted& f = fits[V(kind)];
  Status = f.status;
  if (Status != kSolveOk) return a;

  a.kind = kind;
  a.n = n;
  a.unknowns = UnknownsOf(kind);
  a.redundancy = f.r;
  a.coefficients = f.c;
  a.vtv = f.vtv;
  a.sigma0 = f.sigma0;
  a.exact = f.exact;
  a.sigmaX = std::sqrt(f.sumVx2 / (n - 1));
  a.sigmaY = std::sqrt(f.sumVy2 / (n - 1));
  a.rms = std::sqrt((f.sumVx2 + f.sumVy2) / static_cast<double>(2 * n));

  // The inverse of the reduced normal matrix.
  const double xc = f.detail.xc;
  const double yc = f.detail.yc;
  const int m = f.detail.m;
  Matrix4 q{};
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= i; ++j) {
      q[V(i - 1)][V(j - 1)] = f.detail.inverse[V(PackedIndex(i, j))];
      q[V(j - 1)][V(i - 1)] = f.detail.inverse[V(PackedIndex(i, j))];
    }

  // Qxx of the common-form unknowns, and the standard deviations.
  const Matrix4 qc = Congruence(ReductionJacobian(kind, xc, yc), q, m);
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < m; ++j) {
      a.qxx[V(i)][V(j)] = qc[V(i)][V(j)];
      if (kind != kSimilarity) a.qxx[V(m + i)][V(m + j)] = qc[V(i)][V(j)];
    }
  if (kind == kSimilarity) {
    a.sdA[1] = Sd(f.sigma0, qc[0][0]);
    a.sdB[1] = Sd(f.sigma0, qc[1][1]);
    a.sdA[2] = a.sdB[3] = Sd(f.sigma0, qc[2][2]);
    a.sdB[2] = a.sdA[3] = Sd(f.sigma0, qc[3][3]);

    // Scale and rotation from a = A2 and b = B2.
    const double ca = f.c.A[2], cb = f.c.B[2];
    const double scale = std::sqrt(ca * ca + cb * cb);
    const double theta = std::atan2(cb, ca);
    SimilarityParameters sp;
    sp.scale = scale;
    sp.rotationGon = FullCircle(theta, 400.0);
    sp.rotationDeg = FullCircle(theta, 360.0);
    const double qm =
        (ca * ca * q[2][2] + 2.0 * ca * cb * q[2][3] + cb * cb * q[3][3]) / (scale * scale);
    const double qt = (cb * cb * q[2][2] - 2.0 * ca * cb * q[2][3] + ca * ca * q[3][3]) /
                      (scale * scale * scale * scale);
    sp.scaleSd = Sd(f.sigma0, qm);
    if (const auto sdTheta = Sd(f.sigma0, qt)) {
      sp.rotationGonSd = *sdTheta * (200.0 / std::numbers::pi);
      sp.rotationDegSd = *sdTheta * (180.0 / std::numbers::pi);
    }
    a.similarity = sp;
  } else {
    for (int k = 1; k <= m; ++k) {
      a.sdA[V(k)] = Sd(f.sigma0, qc[V(k - 1)][V(k - 1)]);
      a.sdB[V(k)] = Sd(f.sigma0, qc[V(k - 1)][V(k - 1)]);
    }
  }

  // The control points: residuals, redundancy numbers, tau.
  const bool withTau = f.r >= 1 && !f.exact;
  double largest = -1.0;
  for (int i = 1; i <= n; ++i) {
    const auto k = V(i);
    PointAnalysis p;
    p.position = i;
    p.id = k < input.ids.size() ? input.ids[k] : 0;
    p.X = pts.KnownX[k];
    p.Y = pts.KnownY[k];
    p.x = pts.MeasX[k];
    p.y = pts.MeasY[k];
    p.vx = f.vx[k];
    p.vy = f.vy[k];
    Row4 rowX, rowY;
    ReducedRows(kind, p.x - xc, p.y - yc, rowX, rowY);
    // Without redundancy every r_i is zero; the rounding of 1 - h_ii is not
    // passed on as a redundancy of 1e-14.
    if (f.r > 0) {
      p.redundancyX = std::clamp(1.0 - QuadraticForm(q, m, rowX), 0.0, 1.0);
      p.redundancyY = std::clamp(1.0 - QuadraticForm(q, m, rowY), 0.0, 1.0);
    }
    if (withTau) {
      if (p.redundancyX >= kTauMinRedundancy)
        p.tauX = f.detail.vx[k] / (*f.sigma0 * std::sqrt(p.redundancyX));
      if (p.redundancyY >= kTauMinRedundancy)
        p.tauY = f.detail.vy[k] / (*f.sigma0 * std::sqrt(p.redundancyY));
      for (const auto& tau : {p.tauX, p.tauY})
        if (tau && std::abs(*tau) > largest) {
          largest = std::abs(*tau);
          a.largestTau = a.points.size();
        }
    }
    a.points.push_back(p);
  }

  // Pope's test.
  if (withTau && f.r >= 2) {
    const double tests = 2.0 * n;
    const double alpha0 = -std::expm1(std::log1p(-kOutlierAlpha) / tests);
    const boost::math::students_t_distribution<double, Quiet> student(f.r - 1);
    const double t = boost::math::quantile(boost::math::complement(student, alpha0 / 2.0));
    const double critical = std::sqrt(static_cast<double>(f.r)) * t / std::sqrt((f.r - 1) + t * t);
    if (std::isfinite(critical)) {
      a.criticalTau = critical;
      if (a.largestTau && largest > critical) {
        a.suspect = a.largestTau;
        a.points[*a.suspect].suspect = true;
      }
    }
  }

  // The model comparison.
  for (int k = kSimilarity; k <= kBilinear; ++k) {
    const Fitted& g = fits[V(k)];
    if (g.status != kSolveOk) continue;
    a.models.push_back({k, UnknownsOf(k), g.r, g.vtv, g.sigma0, g.exact});
  }
  for (int k = kSimilarity; k < kBilinear; ++k) {
    const Fitted& small = fits[V(k)];
    const Fitted& large = fits[V(k + 1)];
    if (small.status != kSolveOk || large.status != kSolveOk || large.r < 1) continue;
    ModelTest test;
    test.fromKind = k;
    test.toKind = k + 1;
    test.df2 = large.r;
    test.largerExact = large.exact;
    if (!large.exact) {
      // Rounding can leave the nested models' sums a hair out of order.
      const double F = std::max(0.0, ((small.vtv - large.vtv) / 2.0) / (large.vtv / large.r));
      const boost::math::fisher_f_distribution<double, Quiet> fisher(2.0, large.r);
      test.F = F;
      test.p = boost::math::cdf(boost::math::complement(fisher, F));
    }
    a.tests.push_back(test);
  }

  // New points, and whether they lie in the control area.
  const std::vector<int> hull = ConvexHull(pts.MeasX, pts.MeasY, n);
  for (const int corner : hull) a.controlHull.push_back(V(corner - 1));
  // As many new points as every span holds (positions 1..count).
  const std::size_t held = std::min({input.newIds.size(), input.newX.size(), input.newY.size()});
  const int newCount = std::min(input.newCount, held > 0 ? static_cast<int>(held - 1) : 0);
  for (int i = 1; i <= newCount; ++i) {
    const auto k = V(i);
    NewPointAnalysis np;
    np.id = input.newIds[k];
    np.x = input.newX[k];
    np.y = input.newY[k];
    np.X = ApplyCommonForm(f.c.A, np.x, np.y);
    np.Y = ApplyCommonForm(f.c.B, np.x, np.y);
    Row4 rowX, rowY;
    ReducedRows(kind, np.x - xc, np.y - yc, rowX, rowY);
    np.sdX = Sd(f.sigma0, QuadraticForm(q, m, rowX));
    np.sdY = Sd(f.sigma0, QuadraticForm(q, m, rowY));
    np.inside = InsideHull(hull, pts.MeasX, pts.MeasY, np.x, np.y);
    if (!np.inside) ++a.newPointsOutside;
    a.newPoints.push_back(np);
  }
  Status = kSolveOk;
  return a;
}

}  // namespace coordconv
