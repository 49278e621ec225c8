// The solution of a processing command: the chosen model fitted once, and its
// analysis: redundancy, s0, the cofactors of the unknowns, redundancy
// numbers, Pope's tau test, the comparison with the other models (each
// fitted once), and the precision of the transformed new points.
//
// Method, similarity, affine and bilinear: the coefficients are FitModel's,
// and the residuals shown are formed exactly as the results window forms
// them (ApplyCommonForm(c, x, y), which Evaluate repeats operation for
// operation, minus the known coordinate), so every figure belongs to the
// solution shown. The statistics (vtv, s0, tau, F) use FitModel's residuals
// formed in coordinates reduced to the centroid, which carry none of the
// 1e-9 m of rounding that national-grid coordinates put into the shown ones:
// that rounding, divided by s0 sqrt(r_i), would cost tau its sixth decimal,
// and the difference of two nearly equal sums in F more. The cofactor matrix
// is FitModel's inverse of the unit-weight normal matrix in reduced measured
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
// Method, rigid, projective and polynomials: the same definitions over
// FitGeneral's fits (GeneralFit.h): its residuals in reduced coordinates for
// the statistics, Evaluate for the shown residuals and the new points, and
// its design rows, for the rigid and the projective the Jacobian at the
// solution. Whatever Qxx multiplies is formed as w . w with w = R^-T a from
// the QR factor of the design, which keeps the digits that the explicit
// Qxx loses on a point that fixes part of the fit almost alone. The
// coefficients' standard deviations come with the fit, in the layout of the
// transformation (for the rigid from the rotation's: sd(A2) = |sin t| sd(t),
// ...; for the raw projective through the Jacobian of the raw coefficients
// by the normalised ones). The leave-one-out residuals of the rigid and the
// projective are the linearisation (I - H_ii)^-1 v_i: a refit without the
// point differs by terms of the second order in the shift it causes.
//
// The outlier test is Pope's tau test, one observation at a time:
// tau_i = v_i / (s0 sqrt(r_i)) against tau_c = sqrt(r) t / sqrt(r - 1 + t^2),
// t the (1 - alpha0 / 2) quantile of Student's t with r - 1 degrees of
// freedom, alpha0 = 1 - 0.95^(1 / (2n)) so that the family of 2n tests keeps
// the level 0.05. The models are compared, for each pair of NestedPairs()
// that both fit, by F = ((vtv_s - vtv_l) / df1) / (vtv_l / r_l) with
// p = P(F(df1, r_l) > F) (approximate for the projective, which is not
// linear). Both distributions are Boost.Math's, which errs by a few units of
// the last digit.
//
// Accuracy, against the exact analysis of the same doubles in 100-digit
// arithmetic (tests/adjust/analysis_test.cpp, general_analysis_test.cpp), for
// every model on the Greek grid (4.8e5, 4.2e6) and near 1e7, 5 to 40 points,
// the projective also under strong perspective: s0, vtv and every standard
// deviation within 5e-12 relative (the rounding of local measured
// coordinates reduced to their centroid in FitModel; 1e-14 where both
// systems are national-grid sized, but for the rigid's sd(A2) = |sin t|
// sd(t) and sd(B3), which carry t's absolute error of 1e-16 rad relative to
// a small t: 4e-13 at t = 2e-5); redundancy numbers within 1e-14 (5e-14 for
// the polynomial3); tau and tau_c within 3e-10; F within 2e-10 relative and
// p within 3e-11 (where a sum of FitModel's carries the rounding of local
// coordinates; 1e-13 and 1e-14 otherwise); residuals, transformed points and
// leave-one-out residuals within 3e-9 m (of a point whose r_i is 3e-7, its
// leave-one-out residual of 12.6 m within 3e-8 m).
//
// With a-priori sigmas (the point's, else the block's) the fits are
// weighted, p_i = 1 / sigma_i^2: s0 = sqrt(vtpv / r), r_i = 1 - p_i h_ii,
// the F-tests on vtpv, the global test of vtpv against chi^2(r) (two-sided,
// 5 %), and Baarda's w = v / (sigma sqrt(r_i)) against z_(1 - 0.001/2) in
// place of tau. Always: the estimated blunder -v / r_i, the MDB
// delta0 sigma / sqrt(r_i) (delta0 = z_0.9995 + z_0.80, sigma the a-priori
// one or s0), the external reliability max_i |A_k Qxx a_i^T p_i MDB_i| of
// the new points, their error ellipses from s0^2 A_k Qxx A_k^T, and the
// correlations of the unknowns. Without any sigma the unit-weight analysis
// is unchanged in every operation.
//
// Domain: what FitModel and FitGeneral fit. A fit whose s0 is at most 1e-12
// times the largest known coordinate is exact: its residuals are rounding
// noise, and it gets no tau, no test and no F.
#include "adjust/Solution.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>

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

// A model fitted, with the statistics of the residuals formed in reduced
// coordinates: FitModel's fit for the similarity, affine and bilinear
// models, FitGeneral's for the others.
struct Measured {
  Model model = Model::Similarity;
  ModelFit fit;
  std::optional<GeneralFit> general;
  double vtv = 0.0;
  // With a-priori sigmas (one per point in the fit; empty with unit
  // weights): vtpv = sum p (vx^2 + vy^2) and s0 = sqrt(vtpv / r); vtv
  // otherwise.
  std::vector<double> sigmas;
  double vtpv = 0.0;
  int r = 0;
  std::optional<double> sigma0;
  bool exact = false;
  bool Weighted() const { return !sigmas.empty(); }
  double Weight(std::size_t k) const {
    return sigmas.empty() ? 1.0 : 1.0 / (sigmas[k] * sigmas[k]);
  }
  const std::vector<double>& Vx() const { return general ? general->vx : fit.vx; }
  const std::vector<double>& Vy() const { return general ? general->vy : fit.vy; }
};

void Statistics(Measured& f, double largestKnown) {
  const std::vector<double>& vx = f.Vx();
  const std::vector<double>& vy = f.Vy();
  const std::size_t n = vx.size();
  for (std::size_t k = 0; k < n; ++k) {
    f.vtv = f.vtv + vx[k] * vx[k];
    f.vtv = f.vtv + vy[k] * vy[k];
  }
  f.r = 2 * static_cast<int>(n) - PropertiesOf(f.model).unknowns;
  if (f.r > 0) f.sigma0 = std::sqrt(f.vtv / f.r);
  // The exact-fit rule reads the unweighted residuals.
  f.exact = !f.sigma0 || *f.sigma0 <= kExactFitRelative * largestKnown;
  f.vtpv = f.vtv;
  if (!f.Weighted()) return;
  f.vtpv = 0.0;
  for (std::size_t k = 0; k < n; ++k)
    f.vtpv = f.vtpv + f.Weight(k) * (vx[k] * vx[k] + vy[k] * vy[k]);
  if (f.r > 0) f.sigma0 = std::sqrt(f.vtpv / f.r);
}

// The a-priori sigmas of the points (their own, else the block's); empty
// when none has one.
std::vector<double> SigmasOf(std::span<const ControlPair> pts) {
  std::vector<double> out;
  bool any = false;
  for (const ControlPair& p : pts) any = any || p.sigma.has_value();
  if (!any) return out;
  for (const ControlPair& p : pts) out.push_back(p.sigma.value_or(1.0));
  return out;
}

Measured Measure(ModelFit fit, std::span<const ControlPair> pts, double largestKnown) {
  Measured f;
  f.model = fit.model;
  f.fit = std::move(fit);
  f.sigmas = SigmasOf(pts);
  Statistics(f, largestKnown);
  return f;
}

Measured Measure(GeneralFit fit, std::span<const ControlPair> pts, double largestKnown) {
  Measured f;
  f.model = fit.model;
  f.general = std::move(fit);
  f.sigmas = SigmasOf(pts);
  Statistics(f, largestKnown);
  return f;
}

// The fit of any model for the comparison; none when it is refused.
std::optional<Measured> FitAny(Model model, std::span<const ControlPair> pts, double largestKnown) {
  if (IsGeneralModel(model)) {
    auto fit = FitGeneral(model, pts);
    if (!fit) return std::nullopt;
    return Measure(std::move(*fit), pts, largestKnown);
  }
  auto fit = FitModel(model, pts);
  if (!fit) return std::nullopt;
  return Measure(std::move(*fit), pts, largestKnown);
}

double LargestKnown(std::span<const ControlPair> pts) {
  double largest = 0.0;
  for (const ControlPair& p : pts) largest = std::max({largest, std::abs(p.X), std::abs(p.Y)});
  return largest;
}

// The reduced observation rows of one point: the X row and the Y row over
// the reduced unknowns (for the affine and bilinear models the two are the
// same row, over the unknowns of X or of Y).
void ReducedRows(Model model, double xr, double yr, Row4& rowX, Row4& rowY) {
  if (model == Model::Similarity) {
    rowX = {1.0, 0.0, xr, -yr};
    rowY = {0.0, 1.0, yr, xr};
  } else {
    rowX = {1.0, xr, yr, model == Model::Bilinear ? xr * yr : 0.0};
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
Matrix4 ReductionJacobian(Model model, double xc, double yc) {
  if (model == Model::Similarity)  // (A1, B1, a, b) by (c1, c2, a, b)
    return {
        {{1.0, 0.0, -xc, yc}, {0.0, 1.0, -yc, -xc}, {0.0, 0.0, 1.0, 0.0}, {0.0, 0.0, 0.0, 1.0}}};
  if (model == Model::Affine)  // (A1, A2, A3) by (c1, c2, c3)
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

// The inverse of the reduced normal matrix, unpacked.
Matrix4 Cofactors(const ModelFit& fit) {
  Matrix4 q{};
  for (int i = 1; i <= fit.m; ++i)
    for (int j = 1; j <= i; ++j) {
      q[V(i - 1)][V(j - 1)] = fit.inverse[V(PackedIndex(i, j))];
      q[V(j - 1)][V(i - 1)] = fit.inverse[V(PackedIndex(i, j))];
    }
  return q;
}

// The residuals as the results window shows them (the transformation at
// the measured point minus the known point; for the first three models the
// common form), and the figures made of them.
void ShownResiduals(std::span<const ControlPair> pts, std::span<const std::size_t> indices,
                    Solution& a) {
  a.points.reserve(pts.size());
  for (std::size_t k = 0; k < pts.size(); ++k) {
    const ControlPair& c = pts[k];
    PointAnalysis p;
    p.index = indices[k];
    p.id = c.id;
    p.X = c.X;
    p.Y = c.Y;
    p.x = c.x;
    p.y = c.y;
    const TransformedPoint t = Evaluate(a.transformation, c.x, c.y);
    p.vx = t.X - c.X;
    p.vy = t.Y - c.Y;
    a.sumVx2 = a.sumVx2 + p.vx * p.vx;
    a.sumVy2 = a.sumVy2 + p.vy * p.vy;
    a.points.push_back(p);
  }
  const int n = a.n;
  a.sigmaX = std::sqrt(a.sumVx2 / (n - 1));
  a.sigmaY = std::sqrt(a.sumVy2 / (n - 1));
  a.rms = std::sqrt((a.sumVx2 + a.sumVy2) / static_cast<double>(2 * n));
}

// The standard deviations of the common-form coefficients through
// Qxx = J Q J^T, and for the similarity its scale and rotation.
void CoefficientPrecision(const ModelFit& fit, const Matrix4& q, Solution& a) {
  const int m = fit.m;
  const Matrix4 qc = Congruence(ReductionJacobian(fit.model, fit.xc, fit.yc), q, m);
  if (fit.model != Model::Similarity) {
    for (int k = 0; k < m; ++k) {
      a.sdA[V(k)] = Sd(a.sigma0, qc[V(k)][V(k)]);
      a.sdB[V(k)] = Sd(a.sigma0, qc[V(k)][V(k)]);
    }
    return;
  }
  a.sdA[0] = Sd(a.sigma0, qc[0][0]);
  a.sdB[0] = Sd(a.sigma0, qc[1][1]);
  a.sdA[1] = a.sdB[2] = Sd(a.sigma0, qc[2][2]);
  a.sdB[1] = a.sdA[2] = Sd(a.sigma0, qc[3][3]);

  // Scale and rotation from a = A2 and b = B2.
  const double ca = a.A[1], cb = a.B[1];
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
  sp.scaleSd = Sd(a.sigma0, qm);
  if (const auto sdTheta = Sd(a.sigma0, qt))
    sp.rotationGonSd = *sdTheta * (200.0 / std::numbers::pi);
  a.similarity = sp;
}

// The test statistics of point k: Pope's tau = v / (s0 sqrt(r_i)) with
// unit weights, Baarda's w = v / (sigma sqrt(r_i)) with a-priori sigmas,
// each for r_i >= 0.001; the index of the largest |statistic| is kept in
// largestTau.
void Studentized(const Measured& f, std::size_t k, PointAnalysis& p, double& largest, Solution& a) {
  const double vx = f.Vx()[k], vy = f.Vy()[k];
  std::optional<double>& sx = f.Weighted() ? p.wX : p.tauX;
  std::optional<double>& sy = f.Weighted() ? p.wY : p.tauY;
  const double scale = f.Weighted() ? f.sigmas[k] : *f.sigma0;
  if (p.redundancyX >= kTauMinRedundancy) sx = vx / (scale * std::sqrt(p.redundancyX));
  if (p.redundancyY >= kTauMinRedundancy) sy = vy / (scale * std::sqrt(p.redundancyY));
  for (const auto& t : {sx, sy})
    if (t && std::abs(*t) > largest) {
      largest = std::abs(*t);
      a.largestTau = k;
    }
}

// Redundancy numbers r_i = 1 - h_ii and the studentized residuals; the
// largest |tau| is remembered, for the outlier test.
void RedundancyNumbers(const Measured& f, const Matrix4& q, Solution& a) {
  const ModelFit& fit = f.fit;
  const bool withTau = f.r >= 1 && !f.exact;
  double largest = -1.0;
  for (std::size_t k = 0; k < a.points.size(); ++k) {
    PointAnalysis& p = a.points[k];
    Row4 rowX, rowY;
    ReducedRows(fit.model, p.x - fit.xc, p.y - fit.yc, rowX, rowY);
    // Without redundancy every r_i is zero; the rounding of 1 - h_ii is not
    // passed on as a redundancy of 1e-14.
    if (f.r > 0) {
      p.redundancyX = std::clamp(1.0 - f.Weight(k) * QuadraticForm(q, fit.m, rowX), 0.0, 1.0);
      p.redundancyY = std::clamp(1.0 - f.Weight(k) * QuadraticForm(q, fit.m, rowY), 0.0, 1.0);
    }
    if (!withTau) continue;
    Studentized(f, k, p, largest, a);
  }
}

// The analysis of the fits of FitGeneral: the same definitions over the
// design rows of DesignRows (the Jacobian at the solution for the rigid and
// the projective) and the cofactor matrix of GeneralFit.

// The point's two design rows (for a separable fit both the one row),
// whitened: w = R^-T a, so that a Qxx b^T = w_a . w_b.
struct DesignPair {
  std::array<double, 10> x{}, y{};
  // The hat matrix's elements a_x Qxx a_x^T, a_y Qxx a_y^T, a_x Qxx a_y^T.
  double hxx = 0.0, hyy = 0.0, hxy = 0.0;
};

double Dot(const std::array<double, 10>& a, const std::array<double, 10>& b, int m) {
  double sum = 0.0;
  for (int i = 0; i < m; ++i) sum = sum + a[V(i)] * b[V(i)];
  return sum;
}

DesignPair RowsAt(const GeneralFit& g, double x, double y) {
  std::array<double, 10> rowX{}, rowY{};
  DesignRows(g, x, y, rowX, rowY);
  DesignPair d;
  Whiten(g, std::span<const double>(rowX.data(), V(g.m)), d.x);
  if (g.separable) {
    d.y = d.x;
  } else {
    Whiten(g, std::span<const double>(rowY.data(), V(g.m)), d.y);
  }
  d.hxx = Dot(d.x, d.x, g.m);
  d.hyy = g.separable ? d.hxx : Dot(d.y, d.y, g.m);
  d.hxy = g.separable ? 0.0 : Dot(d.x, d.y, g.m);
  return d;
}

// The standard deviations of the coefficients in the transformation's
// layout, and for the rigid its rotation.
void GeneralCoefficientPrecision(const GeneralFit& g, Solution& a) {
  Transformation& t = a.transformation;
  const auto sd = [&](const std::optional<double>& q) -> std::optional<double> {
    if (!q) return std::nullopt;
    return Sd(a.sigma0, *q);
  };
  t.sdA.clear();
  t.sdB.clear();
  for (const auto& q : g.cofactorA) t.sdA.push_back(sd(q));
  for (const auto& q : g.cofactorB) t.sdB.push_back(sd(q));
  if (g.model == Model::Projective) {
    t.sdC1 = Sd(a.sigma0, g.cofactorC1);
    t.sdC2 = Sd(a.sigma0, g.cofactorC2);
  }
  if (g.model != Model::Rigid) return;
  for (std::size_t k = 0; k < 4; ++k) {
    a.sdA[k] = t.sdA[k];
    a.sdB[k] = t.sdB[k];
  }
  RigidParameters rp;
  rp.rotationGon = FullCircle(g.rotation, 400.0);
  rp.rotationDeg = FullCircle(g.rotation, 360.0);
  if (const auto sdTheta = Sd(a.sigma0, g.q[8]))
    rp.rotationGonSd = *sdTheta * (200.0 / std::numbers::pi);
  a.rigid = rp;
}

// Redundancy numbers and studentized residuals, as RedundancyNumbers.
void GeneralRedundancyNumbers(const Measured& f, Solution& a) {
  const GeneralFit& g = *f.general;
  const bool withTau = f.r >= 1 && !f.exact;
  double largest = -1.0;
  for (std::size_t k = 0; k < a.points.size(); ++k) {
    PointAnalysis& p = a.points[k];
    const DesignPair d = RowsAt(g, p.x, p.y);
    if (f.r > 0) {
      p.redundancyX = std::clamp(1.0 - f.Weight(k) * d.hxx, 0.0, 1.0);
      p.redundancyY = std::clamp(1.0 - f.Weight(k) * d.hyy, 0.0, 1.0);
    }
    if (!withTau) continue;
    Studentized(f, k, p, largest, a);
  }
}

// Redundancy numbers and tau for a fit of either kind.
void AnyRedundancyNumbers(const Measured& f, Solution& a) {
  if (f.general)
    GeneralRedundancyNumbers(f, a);
  else
    RedundancyNumbers(f, Cofactors(f.fit), a);
}

// The significance level of each observation's w test, and the power at
// which the minimal detectable bias is detected.
constexpr double kAlphaW = 0.001;
constexpr double kPowerW = 0.80;

// z_(1 - alpha0 / 2), about 3.290527.
double CriticalW() {
  const boost::math::normal_distribution<double, Quiet> normal;
  return boost::math::quantile(boost::math::complement(normal, kAlphaW / 2.0));
}

// delta0 = z_(1 - alpha0 / 2) + z_beta0, about 4.1321.
double Delta0() {
  const boost::math::normal_distribution<double, Quiet> normal;
  return CriticalW() + boost::math::quantile(normal, kPowerW);
}

// Pope's tau test over the 2n observations at the family-wise level alpha.
void OutlierTest(const Measured& f, Solution& a) {
  if (f.Weighted()) {
    // Baarda's w test, each observation at alpha0 = 0.001.
    a.outlierMethod = Solution::OutlierMethod::W;
    a.alpha = kAlphaW;
    a.criticalW = CriticalW();
    if (f.r < 1 || f.exact || !a.largestTau) return;
    const PointAnalysis& p = a.points[*a.largestTau];
    const double largest = std::max(p.wX ? std::abs(*p.wX) : -1.0, p.wY ? std::abs(*p.wY) : -1.0);
    if (largest > *a.criticalW) {
      a.suspect = a.largestTau;
      a.points[*a.suspect].suspect = true;
    }
    return;
  }
  if (f.r < 2 || f.exact) return;
  const double tests = 2.0 * a.n;
  const double alpha0 = -std::expm1(std::log1p(-kOutlierAlpha) / tests);
  const boost::math::students_t_distribution<double, Quiet> student(f.r - 1);
  const double t = boost::math::quantile(boost::math::complement(student, alpha0 / 2.0));
  const double critical = std::sqrt(static_cast<double>(f.r)) * t / std::sqrt((f.r - 1) + t * t);
  if (!std::isfinite(critical)) return;
  a.criticalTau = critical;
  if (!a.largestTau) return;
  const PointAnalysis& p = a.points[*a.largestTau];
  const double largest =
      std::max(p.tauX ? std::abs(*p.tauX) : -1.0, p.tauY ? std::abs(*p.tauY) : -1.0);
  if (largest > critical) {
    a.suspect = a.largestTau;
    a.points[*a.suspect].suspect = true;
  }
}

// Every model the points can fit, the chosen one as already fitted, and the
// F-test of each nested pair of which both fit. A smaller model fitting
// exactly makes every larger one that contains it exact, whatever its s0
// (which divides by a smaller r); the pairs lead from earlier models in the
// order to later ones, so that this carries through chains of them.
void CompareModels(const Measured& chosen, std::span<const ControlPair> pts, double largestKnown,
                   Solution& a) {
  std::vector<std::optional<Measured>> fits;
  for (const ModelProperties& props : AllModels()) {
    std::optional<Measured> g;
    if (props.model == chosen.model) {
      g = chosen;
    } else if (static_cast<int>(pts.size()) >= props.leastPoints) {
      g = FitAny(props.model, pts, largestKnown);
    }
    if (g)
      for (const NestedModels& pair : NestedPairs())
        if (pair.larger == props.model) {
          const std::optional<Measured>& smaller = fits[OrderOf(pair.smaller)];
          if (smaller && smaller->exact) g->exact = true;
        }
    fits.push_back(std::move(g));
  }
  for (std::size_t k = 0; k < fits.size(); ++k) {
    if (!fits[k]) continue;
    const Measured& g = *fits[k];
    ModelSummary summary{g.model,     PropertiesOf(g.model).unknowns, g.r, g.vtv, g.sigma0, g.exact,
                         std::nullopt};
    if (g.model == chosen.model) {
      if (a.suspect) summary.suspect = a.points[*a.suspect].id;
    } else {
      // The other model's own outlier test, on the same points.
      Solution other;
      other.n = a.n;
      other.points = a.points;
      for (PointAnalysis& p : other.points) {
        PointAnalysis fresh;
        fresh.index = p.index;
        fresh.id = p.id;
        fresh.X = p.X;
        fresh.Y = p.Y;
        fresh.x = p.x;
        fresh.y = p.y;
        p = fresh;
      }
      AnyRedundancyNumbers(g, other);
      OutlierTest(g, other);
      if (other.suspect) summary.suspect = other.points[*other.suspect].id;
    }
    a.models.push_back(summary);
  }
  for (const NestedModels& pair : NestedPairs()) {
    const std::optional<Measured>& smallFit = fits[OrderOf(pair.smaller)];
    const std::optional<Measured>& largeFit = fits[OrderOf(pair.larger)];
    if (!smallFit || !largeFit || largeFit->r < 1) continue;
    const Measured& small = *smallFit;
    const Measured& large = *largeFit;
    ModelTest test;
    test.from = small.model;
    test.to = large.model;
    test.df1 = pair.df1;
    test.df2 = large.r;
    test.largerExact = large.exact;
    if (!large.exact) {
      // Rounding can leave the nested models' sums a hair out of order (and
      // Gauss-Newton a projective short of the affine's).
      const double df1 = pair.df1;
      const double F = std::max(0.0, ((small.vtpv - large.vtpv) / df1) / (large.vtpv / large.r));
      const boost::math::fisher_f_distribution<double, Quiet> fisher(df1, large.r);
      test.F = F;
      test.p = boost::math::cdf(boost::math::complement(fisher, F));
    }
    a.tests.push_back(test);
  }
}

// The cofactors between the design rows of two points: row_a(1) Qxx
// row_b(2)^T for a, b in {X, Y}. Separable fits (affine, bilinear,
// polynomials) have X rows over the X unknowns only, so xy = yx = 0.
struct Cross {
  double xx = 0.0, xy = 0.0, yx = 0.0, yy = 0.0;
};

double Bilinear(const Matrix4& q, int m, const Row4& a, const Row4& b) {
  double sum = 0.0;
  for (int i = 0; i < m; ++i) {
    double row = 0.0;
    for (int j = 0; j < m; ++j) row = row + q[V(i)][V(j)] * b[V(j)];
    sum = sum + a[V(i)] * row;
  }
  return sum;
}

Cross CrossCofactors(const Measured& f, const Matrix4& q, double x1, double y1, double x2,
                     double y2) {
  Cross c;
  if (f.general) {
    const GeneralFit& g = *f.general;
    const DesignPair d1 = RowsAt(g, x1, y1), d2 = RowsAt(g, x2, y2);
    c.xx = Dot(d1.x, d2.x, g.m);
    if (g.separable) {
      c.yy = c.xx;
      return c;
    }
    c.xy = Dot(d1.x, d2.y, g.m);
    c.yx = Dot(d1.y, d2.x, g.m);
    c.yy = Dot(d1.y, d2.y, g.m);
    return c;
  }
  const ModelFit& fit = f.fit;
  Row4 x1r, y1r, x2r, y2r;
  ReducedRows(fit.model, x1 - fit.xc, y1 - fit.yc, x1r, y1r);
  ReducedRows(fit.model, x2 - fit.xc, y2 - fit.yc, x2r, y2r);
  c.xx = Bilinear(q, fit.m, x1r, x2r);
  if (fit.model != Model::Similarity) {
    c.yy = c.xx;
    return c;
  }
  c.xy = Bilinear(q, fit.m, x1r, y2r);
  c.yx = Bilinear(q, fit.m, y1r, x2r);
  c.yy = Bilinear(q, fit.m, y1r, y2r);
  return c;
}

// The estimated blunders -v / r_i, the minimal detectable biases
// delta0 sigma / sqrt(r_i) (sigma the a-priori one, else s0), each for
// r_i >= 0.001, and the points' a-priori sigmas.
void InternalReliability(const Measured& f, Solution& a) {
  const double delta0 = Delta0();
  for (std::size_t k = 0; k < a.points.size(); ++k) {
    PointAnalysis& p = a.points[k];
    if (f.Weighted()) p.sigma = f.sigmas[k];
    const std::optional<double> sigma =
        f.Weighted() ? std::optional<double>(f.sigmas[k]) : f.sigma0;
    if (p.redundancyX >= kTauMinRedundancy) {
      p.blunderX = -f.Vx()[k] / p.redundancyX;
      if (sigma) p.mdbX = delta0 * *sigma / std::sqrt(p.redundancyX);
    }
    if (p.redundancyY >= kTauMinRedundancy) {
      p.blunderY = -f.Vy()[k] / p.redundancyY;
      if (sigma) p.mdbY = delta0 * *sigma / std::sqrt(p.redundancyY);
    }
  }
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

// The largest shift of the point at (x, y) that a blunder of the size of
// an observation's MDB causes: A_k Qxx a_i^T p_i MDB_i over every
// observation i in the fit; none without any MDB.
std::optional<double> ExternalReliability(const Measured& f, const Matrix4& q,
                                          std::span<const ControlPair> fitted, const Solution& a,
                                          double x, double y) {
  std::optional<double> largest;
  for (std::size_t i = 0; i < a.points.size(); ++i) {
    const PointAnalysis& p = a.points[i];
    if (!p.mdbX && !p.mdbY) continue;
    const Cross c = CrossCofactors(f, q, x, y, fitted[i].x, fitted[i].y);
    const double w = f.Weight(i);
    if (p.mdbX) {
      const double dx = c.xx * w * *p.mdbX, dy = c.yx * w * *p.mdbX;
      const double shift = std::sqrt(dx * dx + dy * dy);
      if (!largest || shift > *largest) largest = shift;
    }
    if (p.mdbY) {
      const double dx = c.xy * w * *p.mdbY, dy = c.yy * w * *p.mdbY;
      const double shift = std::sqrt(dx * dx + dy * dy);
      if (!largest || shift > *largest) largest = shift;
    }
  }
  return largest;
}

// One point transformed, with its standard deviations and whether it lies
// in the control area.
NewPointAnalysis Transformed(const Measured& f, const Matrix4& q, std::int32_t id, double x,
                             double y, std::span<const double> mx, std::span<const double> my,
                             std::span<const ControlPair> fitted, Solution& a) {
  NewPointAnalysis np;
  np.id = id;
  np.x = x;
  np.y = y;
  const TransformedPoint t = Evaluate(a.transformation, np.x, np.y);
  np.X = t.X;
  np.Y = t.Y;
  if (f.general) {
    const GeneralFit& g = *f.general;
    const DesignPair d = RowsAt(g, np.x, np.y);
    np.sdX = Sd(a.sigma0, d.hxx);
    np.sdY = Sd(a.sigma0, d.hyy);
  } else {
    const ModelFit& fit = f.fit;
    Row4 rowX, rowY;
    ReducedRows(fit.model, np.x - fit.xc, np.y - fit.yc, rowX, rowY);
    np.sdX = Sd(a.sigma0, QuadraticForm(q, fit.m, rowX));
    np.sdY = Sd(a.sigma0, QuadraticForm(q, fit.m, rowY));
  }
  if (a.sigma0) np.ellipse = EllipseOf(*a.sigma0, CrossCofactors(f, q, np.x, np.y, np.x, np.y));
  np.externalReliability = ExternalReliability(f, q, fitted, a, np.x, np.y);
  np.inside = InsideHull(a.controlHull, mx, my, np.x, np.y);
  if (!np.inside) ++a.newPointsOutside;
  return np;
}

// The new points transformed, their standard deviations, and whether they
// lie in the control area (the convex hull of the measured points in the
// fit); then the check points and the points left out, as new points. q is
// the cofactor matrix of FitModel's fits, unread for FitGeneral's.
void NewPoints(const Measured& f, const Matrix4& q, std::span<const ControlPair> fitted,
               const ControlBlock& block, Solution& a) {
  std::vector<double> mx, my;
  mx.reserve(fitted.size());
  my.reserve(fitted.size());
  for (const ControlPair& p : fitted) {
    mx.push_back(p.x);
    my.push_back(p.y);
  }
  a.controlHull = ConvexHull(mx, my);
  a.newPoints.reserve(block.newPoints.size() + block.control.size() - fitted.size());
  for (const NewPoint& in : block.newPoints)
    a.newPoints.push_back(Transformed(f, q, in.id, in.x, in.y, mx, my, fitted, a));
  for (const Role role : {Role::Check, Role::Excluded})
    for (const ControlPair& c : block.control)
      if (c.role == role) {
        a.newPoints.push_back(Transformed(f, q, c.id, c.x, c.y, mx, my, fitted, a));
        a.newPoints.back().kind =
            role == Role::Check ? NewPointAnalysis::Kind::Check : NewPointAnalysis::Kind::Excluded;
      }
}

// The check points' discrepancies and the points left out.
void PointsOutOfTheFit(const ControlBlock& block, Solution& a) {
  double sum = 0.0;
  for (std::size_t i = 0; i < block.control.size(); ++i) {
    const ControlPair& c = block.control[i];
    if (c.role == Role::Excluded) {
      a.excluded.push_back(c.id);
      a.excludedPairs.push_back(c);
    }
    if (c.role != Role::Check) continue;
    CheckPointResult r{i, c.id, c.X, c.Y, c.x, c.y, 0.0, 0.0};
    const TransformedPoint t = Evaluate(a.transformation, c.x, c.y);
    r.dX = t.X - c.X;
    r.dY = t.Y - c.Y;
    sum = sum + (r.dX * r.dX + r.dY * r.dY);
    a.checkPoints.push_back(r);
  }
  if (!a.checkPoints.empty())
    a.checkRms = std::sqrt(sum / static_cast<double>(2 * a.checkPoints.size()));
}

// The leave-one-out residuals l_i = (I - H_ii)^-1 v_i, H_ii the point's
// 2 x 2 block of the hat matrix A Qxx A^T, from the residuals formed in
// reduced coordinates. For the affine and bilinear models the X and Y rows
// are one row over separate unknowns, so H_ii = h I and l = v / (1 - h);
// for the similarity the two rows share the unknowns and the block is full.
// None where the fit without the point is impossible: fewer points than the
// model needs, or I - H_ii singular to rounding (the point fixes part of the
// fit alone).
void LeaveOneOut(const Measured& f, const Matrix4& q, Solution& a) {
  constexpr double kSingular = 1e-12;
  const ModelFit& fit = f.fit;
  if (a.n - 1 < PropertiesOf(fit.model).leastPoints) return;
  double sum = 0.0;
  int count = 0;
  for (std::size_t k = 0; k < a.points.size(); ++k) {
    PointAnalysis& p = a.points[k];
    Row4 rowX, rowY;
    ReducedRows(fit.model, p.x - fit.xc, p.y - fit.yc, rowX, rowY);
    const double vx = fit.vx[k], vy = fit.vy[k];
    if (fit.model == Model::Similarity) {
      const double hxx = QuadraticForm(q, fit.m, rowX);
      const double hyy = QuadraticForm(q, fit.m, rowY);
      double hxy = 0.0;
      for (int i = 0; i < fit.m; ++i) {
        double row = 0.0;
        for (int j = 0; j < fit.m; ++j) row = row + q[V(i)][V(j)] * rowY[V(j)];
        hxy = hxy + rowX[V(i)] * row;
      }
      const double det = (1.0 - hxx) * (1.0 - hyy) - hxy * hxy;
      if (!(det > kSingular)) continue;
      p.looX = ((1.0 - hyy) * vx + hxy * vy) / det;
      p.looY = (hxy * vx + (1.0 - hxx) * vy) / det;
    } else {
      const double free = 1.0 - QuadraticForm(q, fit.m, rowX);
      if (!(free > kSingular)) continue;
      p.looX = vx / free;
      p.looY = vy / free;
    }
    sum = sum + (*p.looX * *p.looX + *p.looY * *p.looY);
    ++count;
  }
  if (count > 0) a.looRms = std::sqrt(sum / static_cast<double>(2 * count));
}

// The leave-one-out residuals of FitGeneral's fits, as LeaveOneOut: for the
// polynomials (separable) l = v / (1 - h); for the rigid and the projective
// the full 2 x 2 block of the Jacobian's hat matrix, a linearisation of the
// refit without the point.
void GeneralLeaveOneOut(const Measured& f, Solution& a) {
  constexpr double kSingular = 1e-12;
  const GeneralFit& g = *f.general;
  if (a.n - 1 < PropertiesOf(g.model).leastPoints) return;
  double sum = 0.0;
  int count = 0;
  for (std::size_t k = 0; k < a.points.size(); ++k) {
    PointAnalysis& p = a.points[k];
    const DesignPair d = RowsAt(g, p.x, p.y);
    const double vx = g.vx[k], vy = g.vy[k];
    if (g.separable) {
      const double free = 1.0 - d.hxx;
      if (!(free > kSingular)) continue;
      p.looX = vx / free;
      p.looY = vy / free;
    } else {
      const double hxx = d.hxx, hyy = d.hyy, hxy = d.hxy;
      const double det = (1.0 - hxx) * (1.0 - hyy) - hxy * hxy;
      if (!(det > kSingular)) continue;
      p.looX = ((1.0 - hyy) * vx + hxy * vy) / det;
      p.looY = (hxy * vx + (1.0 - hxx) * vy) / det;
    }
    sum = sum + (*p.looX * *p.looX + *p.looY * *p.looY);
    ++count;
  }
  if (count > 0) a.looRms = std::sqrt(sum / static_cast<double>(2 * count));
}

// The correlations rho_jk = Q_jk / sqrt(Q_jj Q_kk) of the named unknowns
// from their cofactor matrix, order x order row-major.
Solution::Correlation CorrelationOf(std::vector<std::string> names, const std::vector<double>& q) {
  Solution::Correlation c;
  const std::size_t order = names.size();
  c.unknowns = std::move(names);
  c.matrix.assign(order, std::vector<double>(order, 0.0));
  for (std::size_t j = 0; j < order; ++j)
    for (std::size_t k = 0; k < order; ++k) {
      const double denominator = std::sqrt(q[j * order + j] * q[k * order + k]);
      c.matrix[j][k] = j == k ? 1.0 : q[j * order + k] / denominator;
    }
  return c;
}

std::vector<std::string> CoefficientNames(const char* letter, int count) {
  std::vector<std::string> out;
  for (int k = 1; k <= count; ++k) out.push_back(std::string(letter) + std::to_string(k));
  return out;
}

// The correlations of the unknowns of the chosen model: FitModel's common
// form J Q J^T, FitGeneral's full cofactor matrix.
Solution::Correlation Correlations(const Measured& f, const Matrix4& q) {
  if (f.general) {
    const GeneralFit& g = *f.general;
    std::vector<std::string> names;
    if (g.model == Model::Rigid) {
      names = {"A1", "B1", "rotation"};
    } else if (g.model == Model::Projective) {
      names = {"A1", "A2", "A3", "B1", "B2", "B3", "C1", "C2"};
    } else {
      names = CoefficientNames("A", g.m);
      const std::vector<std::string> b = CoefficientNames("B", g.m);
      names.insert(names.end(), b.begin(), b.end());
    }
    return CorrelationOf(std::move(names), g.cofactors);
  }
  const ModelFit& fit = f.fit;
  const int m = fit.m;
  const Matrix4 qc = Congruence(ReductionJacobian(fit.model, fit.xc, fit.yc), q, m);
  if (fit.model == Model::Similarity) {
    std::vector<double> full(16);
    for (std::size_t j = 0; j < 4; ++j)
      for (std::size_t k = 0; k < 4; ++k) full[j * 4 + k] = qc[j][k];
    return CorrelationOf({"A1", "B1", "A2", "B2"}, full);
  }
  std::vector<std::string> names = CoefficientNames("A", m);
  const std::vector<std::string> b = CoefficientNames("B", m);
  names.insert(names.end(), b.begin(), b.end());
  const std::size_t order = V(2 * m);
  std::vector<double> full(order * order, 0.0);
  for (std::size_t j = 0; j < V(m); ++j)
    for (std::size_t k = 0; k < V(m); ++k) {
      full[j * order + k] = qc[j][k];
      full[(j + V(m)) * order + k + V(m)] = qc[j][k];
    }
  return CorrelationOf(std::move(names), full);
}

// The global test of vtpv against chi^2(r), two-sided at 5 %.
std::optional<Solution::GlobalTest> GlobalTestOf(const Measured& f) {
  if (!f.Weighted() || f.r < 1) return std::nullopt;
  const boost::math::chi_squared_distribution<double, Quiet> chi2(f.r);
  Solution::GlobalTest t;
  t.vtpv = f.vtpv;
  t.df = f.r;
  t.lower = boost::math::quantile(chi2, 0.025);
  t.upper = boost::math::quantile(chi2, 0.975);
  t.passed = t.lower <= f.vtpv && f.vtpv <= t.upper;
  return t;
}

bool AllFinite(const std::vector<double>& c) {
  return std::all_of(c.begin(), c.end(), [](double v) { return std::isfinite(v); });
}

SolveFailure FailureOf(FitFailure f) {
  switch (f) {
    case FitFailure::Singular:
      return SolveFailure::Singular;
    case FitFailure::NoConvergence:
      return SolveFailure::NoConvergence;
    case FitFailure::Horizon:
      return SolveFailure::Horizon;
  }
  return SolveFailure::Singular;
}

// Whether a point of the block (in the fit or not, or new) lies beyond the
// horizon of a projective.
bool AnyBeyondHorizon(const Transformation& t, const ControlBlock& block) {
  for (const ControlPair& c : block.control)
    if (BeyondHorizon(t, c.x, c.y)) return true;
  for (const NewPoint& p : block.newPoints)
    if (BeyondHorizon(t, p.x, p.y)) return true;
  return false;
}

// The transformation of a FitModel fit: the common form.
Transformation CommonFormTransformation(const ModelFit& fit) {
  Transformation t;
  t.model = fit.model;
  t.A.assign(fit.A.begin(), fit.A.end());
  t.B.assign(fit.B.begin(), fit.B.end());
  t.x0 = fit.xc;
  t.y0 = fit.yc;
  t.scale = 1.0;
  return t;
}

}  // namespace

Expected<Solution, SolveFailure> Solve(Model model, const ControlBlock& block) {
  // The points in the fit, and where each stands in the block.
  std::vector<ControlPair> fitted;
  std::vector<std::size_t> indices;
  fitted.reserve(block.control.size());
  indices.reserve(block.control.size());
  for (std::size_t i = 0; i < block.control.size(); ++i)
    if (block.control[i].role == Role::Control) {
      fitted.push_back(block.control[i]);
      if (!fitted.back().sigma) fitted.back().sigma = block.sigma;
      indices.push_back(i);
    }
  const std::span<const ControlPair> pts = fitted;
  const int n = static_cast<int>(pts.size());
  if (n < PropertiesOf(model).leastPoints) return Unexpected{SolveFailure::Singular};
  const double largestKnown = LargestKnown(pts);
  std::optional<Measured> measured;
  if (IsGeneralModel(model)) {
    auto fit = FitGeneral(model, pts);
    if (!fit) return Unexpected{FailureOf(fit.error())};
    if (AnyBeyondHorizon(fit->t, block)) return Unexpected{SolveFailure::Horizon};
    measured = Measure(std::move(*fit), pts, largestKnown);
  } else {
    std::optional<ModelFit> fit = FitModel(model, pts);
    if (!fit) return Unexpected{SolveFailure::Singular};
    measured = Measure(std::move(*fit), pts, largestKnown);
  }
  const Measured& f = *measured;

  Solution a;
  a.model = model;
  a.n = n;
  a.unknowns = PropertiesOf(model).unknowns;
  a.redundancy = f.r;
  if (f.general) {
    a.transformation = f.general->t;
    if (model == Model::Rigid)
      for (std::size_t k = 0; k < 4; ++k) {
        a.A[k] = a.transformation.A[k];
        a.B[k] = a.transformation.B[k];
      }
    a.xc = a.transformation.x0;
    a.yc = a.transformation.y0;
  } else {
    a.A = f.fit.A;
    a.B = f.fit.B;
    a.xc = f.fit.xc;
    a.yc = f.fit.yc;
    a.transformation = CommonFormTransformation(f.fit);
  }
  a.vtv = f.vtv;
  a.sigma0 = f.sigma0;
  a.exact = f.exact;
  ShownResiduals(pts, indices, a);
  // Absurd coordinates can overflow a solution that the pivot test let
  // through.
  const Transformation& t = a.transformation;
  if (!AllFinite(t.A) || !AllFinite(t.B) || !std::isfinite(t.C1) || !std::isfinite(t.C2) ||
      !std::isfinite(a.sigmaX) || !std::isfinite(a.sigmaY))
    return Unexpected{SolveFailure::NotFinite};

  Matrix4 q{};
  if (f.general) {
    GeneralCoefficientPrecision(*f.general, a);
    GeneralRedundancyNumbers(f, a);
    OutlierTest(f, a);
    GeneralLeaveOneOut(f, a);
  } else {
    q = Cofactors(f.fit);
    CoefficientPrecision(f.fit, q, a);
    a.transformation.sdA.assign(a.sdA.begin(), a.sdA.end());
    a.transformation.sdB.assign(a.sdB.begin(), a.sdB.end());
    RedundancyNumbers(f, q, a);
    OutlierTest(f, a);
    LeaveOneOut(f, q, a);
  }
  InternalReliability(f, a);
  a.vtpv = f.vtpv;
  a.globalTest = GlobalTestOf(f);
  if (f.Weighted()) {
    Solution::Apriori apriori;
    for (const ControlPair& c : block.control) apriori.perPoint = apriori.perPoint || c.sigma;
    apriori.sigma = block.sigma;
    a.apriori = apriori;
  }
  if (a.sigma0) {
    const boost::math::fisher_f_distribution<double, Quiet> fisher(2.0, f.r);
    a.ellipseConfidenceScale = std::sqrt(2.0 * boost::math::quantile(fisher, 0.95));
  }
  a.correlation = Correlations(f, q);
  CompareModels(f, pts, largestKnown, a);
  PointsOutOfTheFit(block, a);
  NewPoints(f, q, pts, block, a);
  return a;
}

}  // namespace coordconv
