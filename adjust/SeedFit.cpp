// Least-squares fits of the similarity, affine and bilinear transformations.
//
// Method: normal equations accumulated with AddObservation (unit weight, or
// each row's standard deviation the point's a-priori sigma) and
// solved once with CholeskySolve (mode 3, solution and inverse), the Y
// coefficients of the affine and bilinear models from the inverse times the
// second right-hand side. The equations are formed from coordinates reduced
// to the centroids of the control points (measured and known, each by its
// own centroid), since products of raw national-grid coordinates leave too
// few digits for the normal equations. Observation rows in reduced
// coordinates (xr, yr, Xr, Yr), unit standard deviation:
//   similarity, two rows per point, 4 x 4:  (1, 0, xr, -yr | Xr)
//                                          (0, 1, yr,  xr | Yr)
//   affine, 3 x 3, two right-hand sides:    (1, xr, yr | Xr ; Yr)
//   bilinear, 4 x 4, two right-hand sides:  (1, xr, yr, xr yr | Xr ; Yr)
// One step of iterative refinement follows: the residuals of the fitted
// observations, formed in double-double arithmetic, give a correction
// through the same inverse. The reduced coefficients are finally turned
// into the common form X = A1 + A2 x + A3 y + A4 x y (and Y likewise).
//
// Accuracy, measured against the exact least-squares solution of the same
// doubles in 100-digit arithmetic (tests/adjust/model_accuracy_test.cpp), for
// 5 to 12 points over regions of 200 m to 100 km, centimetre noise, and
// coordinates from a few thousand metres through the Greek grid (4.8e5,
// 4.2e6) up to 1e7 in either system: every residual, sigma and transformed
// point within 4e-8 m (mostly 3e-9 m, the spacing of doubles near 1e7), and
// each coefficient's error times the largest value it multiplies (1, x, y or
// x y) below 2e-8 m, for all three models. Without the refinement the x y
// coefficient of the bilinear model near 1e7 is off by 2e-5 m in that
// measure; without the reduction the bilinear residuals on the Greek grid
// come out kilometres off.
//
// Where it stops being valid: the pivot test of CholeskySolve refuses no
// points, one point, fewer points than parameters, measured points that
// coincide (similarity) or lie on one line (affine, bilinear). Nearly
// degenerate point sets pass and lose accuracy in proportion to their
// condition; so do regions that are tiny against the coordinates (the
// reduced coordinates keep only the digits above the spacing of the raw
// ones). Spreads so large that their squares (for the bilinear model their
// fourth powers) overflow make an infinite normal matrix, which the pivot
// test refuses; results that overflow after a solve (raw coordinates near
// 1e200, say) are left to the caller to refuse.
#include "adjust/SeedModel.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "adjust/Cholesky.h"
#include "adjust/CommonForm.h"
#include "adjust/ErrorFree.h"

namespace coordconv {
namespace {

inline std::size_t V(int i) { return static_cast<std::size_t>(i); }

// l - (row 1..m) . c, carried in two doubles and rounded once at the end:
// the residual of a fitted observation to within a unit of its own last
// digit, however large the terms that cancel in it.
double AccurateResidual(const ObsRow& row, int m, const Rhs& c) {
  double s = row[V(m + 1)];
  double e = 0.0;
  for (int j = 1; j <= m; ++j) {
    double p, pe, se;
    TwoProduct(row[V(j)], c[V(j)], p, pe);
    TwoSum(s, -p, s, se);
    e = e + (se - pe);
  }
  return s + e;
}

// The packed inverse times g, element (i, j) with i < j read at (j, i).
Rhs InverseTimes(const NormalMatrix& inverse, int m, const Rhs& g) {
  Rhs out{};
  for (int i = 1; i <= m; ++i) {
    out[V(i)] = 0.0;
    for (int j = 1; j <= m; ++j) {
      const int k = j <= i ? PackedIndex(i, j) : PackedIndex(j, i);
      out[V(i)] = out[V(i)] + inverse[V(k)] * g[V(j)];
    }
  }
  return out;
}

bool AllFinite(const Rhs& v, int m) {
  for (int i = 1; i <= m; ++i)
    if (!std::isfinite(v[V(i)])) return false;
  return true;
}

// Adds row (row . r) / s^2 to g: the right-hand side of the correction.
void AddCorrection(int m, const ObsRow& row, double r, Rhs& g) {
  const double s = row[V(m + 2)];
  for (int j = 1; j <= m; ++j) g[V(j)] = g[V(j)] + (row[V(j)] * r) / (s * s);
}

// The common form from coefficients c1..c4 of the reduced coordinates
// (positions 1..4):
//   T - Tc = c1 + c2 (x - xc) + c3 (y - yc) + c4 (x - xc)(y - yc).
CommonForm FromReduced(const Rhs& c, double Tc, double xc, double yc) {
  CommonForm out{};
  out[3] = c[4];
  out[1] = c[2] - c[4] * yc;
  out[2] = c[3] - c[4] * xc;
  out[0] = (((Tc + c[1]) - c[2] * xc) - c[3] * yc) + (c[4] * xc) * yc;
  return out;
}

// The centroids of the control points, each sum taken in the points' order.
struct Centroids {
  double x = 0.0, y = 0.0, X = 0.0, Y = 0.0;
};

Centroids CentroidsOf(std::span<const ControlPair> pts) {
  Centroids c;
  if (pts.empty()) return c;
  for (const ControlPair& p : pts) {
    c.x = c.x + p.x;
    c.y = c.y + p.y;
    c.X = c.X + p.X;
    c.Y = c.Y + p.Y;
  }
  const auto n = static_cast<double>(pts.size());
  c.x = c.x / n;
  c.y = c.y / n;
  c.X = c.X / n;
  c.Y = c.Y / n;
  return c;
}

// A control point in coordinates reduced to the centroids.
struct Reduced {
  double x, y, X, Y;
};

std::vector<Reduced> ReducedPoints(std::span<const ControlPair> pts, const Centroids& c) {
  std::vector<Reduced> out;
  out.reserve(pts.size());
  for (const ControlPair& p : pts) out.push_back({p.x - c.x, p.y - c.y, p.X - c.X, p.Y - c.Y});
  return out;
}

// The X and Y observation rows of one reduced point, in the layout of the
// normal equations (positions 1..m, observed value, sd).
// sd: the a-priori standard deviation of both, 1 for unit weight.
inline void RowsOf(const SeedModel& model, int m, const Reduced& p, double sd, ObsRow& rowX,
                   ObsRow& rowY) {
  rowX = ObsRow{};
  rowY = ObsRow{};
  model.ReducedRows(p.x, p.y, &rowX[1], &rowY[1]);
  if (model.Separable()) rowY = rowX;
  rowX[V(m + 1)] = p.X;
  rowY[V(m + 1)] = p.Y;
  rowX[V(m + 2)] = sd;
  rowY[V(m + 2)] = sd;
}

// The a-priori standard deviation of each point: its own, 1 (unit weight)
// without one.
std::vector<double> SdsOf(std::span<const ControlPair> pts) {
  std::vector<double> out;
  out.reserve(pts.size());
  for (const ControlPair& p : pts) out.push_back(p.sigma.value_or(1.0));
  return out;
}

}  // namespace

Expected<ModelEstimate, FitFailure> SeedModel::FitPoints(std::span<const ControlPair> pts) const {
  const SeedModel& model = *this;
  const Centroids c = CentroidsOf(pts);
  const std::vector<Reduced> reduced = ReducedPoints(pts, c);
  const std::vector<double> sds = SdsOf(pts);
  // The similarity's X and Y rows share its four unknowns; the others'
  // rows are one over separate unknowns for X and Y.
  const bool similarity = !Separable();
  const int m = ReducedUnknowns();

  NormalMatrix matrix{};
  Rhs rhsX{};
  Rhs rhsY{};
  ObsRow rowX{}, rowY{};
  for (std::size_t k = 0; k < reduced.size(); ++k) {
    const Reduced& p = reduced[k];
    RowsOf(model, m, p, sds[k], rowX, rowY);
    if (similarity) {
      AddObservation(4, rowX, matrix, rhsX);
      AddObservation(4, rowY, matrix, rhsX);
    } else {
      AddObservation(m, rowX, matrix, rhsX);
      AddCorrection(m, rowX, p.Y, rhsY);  // product, quotient by s^2, sum
    }
  }

  std::int16_t status = 1;
  CholeskySolve(matrix, rhsX, m, 3, status);
  if (status != kSolveOk) return Unexpected{FitFailure::Singular};
  Rhs u = rhsX;
  Rhs v = similarity ? Rhs{} : InverseTimes(matrix, m, rhsY);

  // One step of refinement: the right-hand sides, rounded as they were
  // formed, fix the solution only to a few units of the last digit of the
  // reduced known coordinates, which the x y term of the bilinear model
  // magnifies by the product of the raw coordinates. The residuals of the
  // fit are formed in two doubles and solved for a correction with the
  // inverse already at hand.
  Rhs gu{}, gv{};
  for (std::size_t k = 0; k < reduced.size(); ++k) {
    const Reduced& p = reduced[k];
    RowsOf(model, m, p, sds[k], rowX, rowY);
    AddCorrection(m, rowX, AccurateResidual(rowX, m, u), gu);
    if (similarity)
      AddCorrection(m, rowY, AccurateResidual(rowY, m, u), gu);
    else
      AddCorrection(m, rowY, AccurateResidual(rowY, m, v), gv);
  }
  const Rhs du = InverseTimes(matrix, m, gu);
  const Rhs dv = InverseTimes(matrix, m, gv);
  if (AllFinite(du, m) && AllFinite(dv, m)) {
    for (int j = 1; j <= m; ++j) {
      u[V(j)] = u[V(j)] + du[V(j)];
      v[V(j)] = v[V(j)] + dv[V(j)];
    }
  }

  ModelEstimate fit;
  Rhs a{};
  Rhs b{};
  ToCommonForm(u, v, a, b);
  const CommonForm A = FromReduced(a, c.X, c.x, c.y);
  const CommonForm B = FromReduced(b, c.Y, c.x, c.y);
  fit.t.model = Id();
  fit.t.A.assign(A.begin(), A.end());
  fit.t.B.assign(B.begin(), B.end());
  fit.t.x0 = c.x;
  fit.t.y0 = c.y;
  fit.t.scale = 1.0;
  if (KeepsReducedForm()) {
    fit.t.reducedForm = true;
    fit.t.X0 = c.X;
    fit.t.Y0 = c.Y;
    for (std::size_t k = 0; k < 4; ++k) {
      fit.t.normalised[k] = a[k + 1];
      fit.t.normalised[k + 4] = b[k + 1];
    }
  }
  fit.vx.reserve(pts.size());
  fit.vy.reserve(pts.size());
  for (std::size_t k = 0; k < reduced.size(); ++k) {
    const Reduced& p = reduced[k];
    RowsOf(model, m, p, sds[k], rowX, rowY);
    fit.vx.push_back(-AccurateResidual(rowX, m, u));
    fit.vy.push_back(-AccurateResidual(rowY, m, similarity ? u : v));
  }
  return fit;
}

void SeedModel::DesignRows(const Transformation& t, double x, double y, std::span<double> rowX,
                           std::span<double> rowY) const {
  ReducedRows(x - t.x0, y - t.y0, rowX.data(), rowY.data());
}

SeedModel::Square4 SeedModel::CommonFormCofactors(const Transformation& t,
                                                  std::span<const double> q) const {
  const int m = ReducedUnknowns();
  const Square4 j = ReductionJacobian(t.x0, t.y0);
  Square4 jq{}, out{};
  for (int a = 0; a < m; ++a)
    for (int b = 0; b < m; ++b) {
      double s = 0.0;
      for (int k = 0; k < m; ++k) s = s + j[V(a)][V(k)] * q[V(k) * V(m) + V(b)];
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

CoefficientCofactors SeedModel::CofactorsOf(const ModelEstimate& fit,
                                            std::span<const double> q) const {
  const int m = ReducedUnknowns();
  const Square4 qc = CommonFormCofactors(fit.t, q);
  CoefficientCofactors out;
  out.a.assign(4, std::nullopt);
  out.b.assign(4, std::nullopt);
  for (int k = 0; k < m; ++k) out.a[V(k)] = out.b[V(k)] = qc[V(k)][V(k)];
  const std::size_t order = V(2 * m);
  out.unknowns.assign(order * order, 0.0);
  for (std::size_t j = 0; j < V(m); ++j)
    for (std::size_t k = 0; k < V(m); ++k) {
      out.unknowns[j * order + k] = qc[j][k];
      out.unknowns[(j + V(m)) * order + k + V(m)] = qc[j][k];
    }
  return out;
}

}  // namespace coordconv
