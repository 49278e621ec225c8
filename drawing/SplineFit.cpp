/*
 * Finds the control points of a B-spline through given points by solving one linear equation per
 * point. Chord lengths give each point a parameter, averages of these give the knots, and SpanOf
 * and BasisAt give the coefficients of each equation. The coordinates x, y and z share the matrix,
 * so they are solved side by side in one elimination.
 */
#include "drawing/SplineFit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace coordconv::drawing {
namespace {

using curves::Point2;

// The knot span of u: U[k] <= u < U[k + 1], p <= k <= n - 1 (n control
// points), the last non-empty span at the end.
std::size_t SpanOf(const std::vector<double>& U, std::size_t p, std::size_t n, double u) {
  // No half-open span holds the end of the curve, so u there takes the last span with a length,
  // stepping back over repeated knots.
  if (u >= U[n]) {
    std::size_t k = n - 1;
    while (k > p && U[k] == U[k + 1]) --k;
    return k;
  }
  std::size_t k = p;
  while (k + 1 < n && U[k + 1] <= u) ++k;
  return k;
}

// The p + 1 basis functions that do not vanish at u in span k (Cox-de
// Boor, from the lowest degree up).
std::vector<double> BasisAt(const std::vector<double>& U, std::size_t p, std::size_t k, double u) {
  // Step j turns the functions of degree j - 1 in N into those of degree j in place, `saved`
  // carrying the part owed to the next one. The divisor is a knot difference that encloses span k,
  // so it is positive as long as that span is not empty. Degree 1, knots 0 0 1 1, u = 0.25 gives
  // 0.75 and 0.25.
  std::vector<double> N(p + 1, 0.0), left(p + 1, 0.0), right(p + 1, 0.0);
  N[0] = 1.0;
  for (std::size_t j = 1; j <= p; ++j) {
    left[j] = u - U[k + 1 - j];
    right[j] = U[k + j] - u;
    double saved = 0.0;
    for (std::size_t r = 0; r < j; ++r) {
      const double t = N[r] / (right[r + 1] + left[j - r]);
      N[r] = saved + right[r + 1] * t;
      saved = left[j - r] * t;
    }
    N[j] = saved;
  }
  return N;
}

}  // namespace

std::optional<FittedSpline> InterpolatingSpline(const std::vector<Point2>& points,
                                                const std::vector<double>& z, int degree) {
  const std::size_t count = points.size();
  if (count < 2 || degree < 1 || (!z.empty() && z.size() != count)) return std::nullopt;
  for (std::size_t k = 0; k < count; ++k)
    if (!std::isfinite(points[k].x) || !std::isfinite(points[k].y) ||
        (!z.empty() && !std::isfinite(z[k])))
      return std::nullopt;
  auto zOf = [&](std::size_t k) { return z.empty() ? 0.0 : z[k]; };
  // Three points with degree 3 give a curve of degree 2.
  const std::size_t p = std::min(static_cast<std::size_t>(degree), count - 1);
  // Parameters by chord length.
  std::vector<double> u(count, 0.0);
  double total = 0.0;
  for (std::size_t k = 1; k < count; ++k) {
    const double dx = points[k].x - points[k - 1].x, dy = points[k].y - points[k - 1].y;
    const double dz = zOf(k) - zOf(k - 1);
    const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Coinciding neighbours would share a parameter and so give two equal rows, which have no
    // unique solution.
    if (!(d > 0.0)) return std::nullopt;
    total += d;
    u[k] = total;
  }
  for (double& v : u) v /= total;
  u.back() = 1.0;
  // Knots: p + 1 at each end, the inner ones averages of p parameters.
  std::vector<double> U(p + 1, 0.0);
  // Five evenly spaced points at degree 3 have one inner knot, (0.25 + 0.5 + 0.75) / 3 = 0.5, and
  // 4 + 1 + 4 = 9 knots in all.
  for (std::size_t j = 1; j + p < count; ++j) {
    double sum = 0.0;
    for (std::size_t i = j; i < j + p; ++i) sum += u[i];
    U.push_back(sum / static_cast<double>(p));
  }
  U.insert(U.end(), p + 1, 1.0);
  // The collocation matrix is banded (p on either side of the diagonal)
  // and totally positive: eliminated without pivoting.
  const std::size_t n = count;
  const std::size_t width = 2 * p + 1;
  std::vector<double> band(n * width, 0.0);
  // Each row stores only its band, the diagonal at place p, so `col` must lie within p of `row`.
  // With p = 3, row 5 and column 3 this is 5 * 7 + 1 = 36.
  auto at = [&](std::size_t row, std::size_t col) -> double& {
    return band[row * width + (col + p - row)];
  };
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t span = SpanOf(U, p, n, u[k]);
    const std::vector<double> N = BasisAt(U, p, span, u[k]);
    for (std::size_t j = 0; j <= p; ++j) {
      const std::size_t col = span - p + j;
      if (col + p < k || col > k + p) {
        // A coefficient outside the band has no place to be stored, and dropping it would move the
        // curve off the point.
        if (N[j] != 0.0) return std::nullopt;
        continue;
      }
      at(k, col) = N[j];
    }
  }
  std::vector<Point2> rhs = points;
  std::vector<double> rz(n, 0.0);
  for (std::size_t k = 0; k < n; ++k) rz[k] = zOf(k);
  for (std::size_t k = 0; k < n; ++k) {
    const double pivot = at(k, k);
    if (!(std::abs(pivot) > 0.0)) return std::nullopt;
    for (std::size_t r = k + 1; r < n && r <= k + p; ++r) {
      const double f = at(r, k) / pivot;
      if (f == 0.0) continue;
      // Row k ends at column k + p, which row r's band also covers, so elimination needs no
      // further storage.
      for (std::size_t col = k; col < n && col <= k + p; ++col) at(r, col) -= f * at(k, col);
      rhs[r].x -= f * rhs[k].x;
      rhs[r].y -= f * rhs[k].y;
      rz[r] -= f * rz[k];
    }
  }
  std::vector<Point2> control(n);
  std::vector<double> controlZ(n, 0.0);
  // From the last row up, since each row needs the control points after it. The test before the
  // decrement ends the unsigned count at row 0.
  for (std::size_t k = n; k-- > 0;) {
    double x = rhs[k].x, y = rhs[k].y, w = rz[k];
    for (std::size_t col = k + 1; col < n && col <= k + p; ++col) {
      x -= at(k, col) * control[col].x;
      y -= at(k, col) * control[col].y;
      w -= at(k, col) * controlZ[col];
    }
    control[k] = {x / at(k, k), y / at(k, k)};
    controlZ[k] = w / at(k, k);
  }
  FittedSpline f;
  f.spline.degree = static_cast<int>(p);
  f.spline.knots = std::move(U);
  f.spline.control = std::move(control);
  f.controlZ = std::move(controlZ);
  f.at = std::move(u);
  return f;
}

// `control` must hold as many points as `s` does, because the knots are kept.
curves::Spline WithControl(const curves::Spline& s, const std::vector<Point2>& control) {
  curves::Spline out = s;
  out.control = control;
  return out;
}

}  // namespace coordconv::drawing
