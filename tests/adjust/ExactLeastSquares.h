// An independent reference for the model fits: the least-squares problem of
// the given doubles solved from the raw coordinates (no reduction) by normal
// equations and Gaussian elimination with partial pivoting, in 100-digit
// binary floating point. With coordinates up to 1e7 the raw normal matrix of
// the bilinear model has a condition number of about 1e40, which leaves some
// 60 correct digits: exact for every purpose of the tests.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include <boost/math/constants/constants.hpp>
#include <boost/multiprecision/cpp_bin_float.hpp>

namespace coordconv::testing {

using Big = boost::multiprecision::cpp_bin_float_100;

struct ExactFit {
  std::array<Big, 5> A{};  // positions 1..4, common form
  std::array<Big, 5> B{};
};

inline std::vector<Big> SolveExact(std::vector<std::vector<Big>> a, std::vector<Big> b) {
  const std::size_t n = b.size();
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t p = i;
    for (std::size_t r = i + 1; r < n; ++r)
      if (abs(a[r][i]) > abs(a[p][i])) p = r;
    std::swap(a[i], a[p]);
    std::swap(b[i], b[p]);
    for (std::size_t r = i + 1; r < n; ++r) {
      const Big f = a[r][i] / a[i][i];
      for (std::size_t c = i; c < n; ++c) a[r][c] -= f * a[i][c];
      b[r] -= f * b[i];
    }
  }
  std::vector<Big> x(n);
  for (std::size_t i = n; i-- > 0;) {
    Big s = b[i];
    for (std::size_t c = i + 1; c < n; ++c) s -= a[i][c] * x[c];
    x[i] = s / a[i][i];
  }
  return x;
}

// Least squares of rows . u = obs.
inline std::vector<Big> LeastSquaresExact(const std::vector<std::vector<Big>>& rows,
                                          const std::vector<Big>& obs) {
  const std::size_t m = rows.front().size();
  std::vector<std::vector<Big>> n(m, std::vector<Big>(m));
  std::vector<Big> b(m);
  for (std::size_t k = 0; k < rows.size(); ++k)
    for (std::size_t i = 0; i < m; ++i) {
      b[i] += rows[k][i] * obs[k];
      for (std::size_t j = 0; j < m; ++j) n[i][j] += rows[k][i] * rows[k][j];
    }
  return SolveExact(n, b);
}

// kind 1 similarity, 2 affine, 3 bilinear; coordinates at positions 1..n.
inline ExactFit FitExact(int kind, int n, const double* KX, const double* KY, const double* MX,
                         const double* MY) {
  ExactFit f;
  if (kind == 1) {
    std::vector<std::vector<Big>> rows;
    std::vector<Big> obs;
    for (int i = 1; i <= n; ++i) {
      const Big x = MX[i], y = MY[i];
      rows.push_back({Big(1), Big(0), x, -y});
      obs.push_back(Big(KX[i]));
      rows.push_back({Big(0), Big(1), y, x});
      obs.push_back(Big(KY[i]));
    }
    const auto u = LeastSquaresExact(rows, obs);
    f.A = {Big(0), u[0], u[2], -u[3], Big(0)};
    f.B = {Big(0), u[1], u[3], u[2], Big(0)};
    return f;
  }
  std::vector<std::vector<Big>> rows;
  std::vector<Big> ox, oy;
  for (int i = 1; i <= n; ++i) {
    const Big x = MX[i], y = MY[i];
    if (kind == 2)
      rows.push_back({Big(1), x, y});
    else
      rows.push_back({Big(1), x, y, x * y});
    ox.push_back(Big(KX[i]));
    oy.push_back(Big(KY[i]));
  }
  const auto a = LeastSquaresExact(rows, ox);
  const auto b = LeastSquaresExact(rows, oy);
  for (std::size_t k = 0; k < a.size(); ++k) {
    f.A[k + 1] = a[k];
    f.B[k + 1] = b[k];
  }
  return f;
}

inline Big ApplyExact(const std::array<Big, 5>& c, double x, double y) {
  const Big bx = x, by = y;
  return c[1] + c[2] * bx + c[3] * by + c[4] * bx * by;
}

}  // namespace coordconv::testing

namespace coordconv::testing {

// The analysis of the same least-squares problem, from the raw coordinates
// in 100-digit arithmetic: Qxx = (A^T A)^-1 over the model's own unknowns
// (similarity A1, B1, a, b; affine A1..A3, B1..B3; bilinear A1..A4, B1..B4),
// the residuals, redundancy numbers r_i = 1 - a_i Qxx a_i^T, tau_i, the
// standard deviations of the coefficients and of transformed new points,
// and for the similarity scale and rotation with theirs.
struct ExactAnalysis {
  int u = 0, r = 0;
  ExactFit fit;
  std::vector<std::vector<Big>> q;              // u x u
  std::vector<std::vector<Big>> N;              // A^T A, u x u
  std::vector<Big> vx, vy, rx, ry;              // positions 1..n
  Big vtv, sigma0;                              // sigma0 zero when r = 0
  std::array<Big, 5> sdA{}, sdB{};              // zero where not estimated
  std::vector<Big> newX, newY, newSdX, newSdY;  // positions 0..count-1
  Big scale, scaleSd, rotation, rotationSd;     // similarity; radians in (-pi, pi]
};

// The two observation rows (X, Y) of measured point (x, y) over the model's
// own unknowns.
inline void ExactRows(int kind, double x, double y, std::vector<Big>& rx, std::vector<Big>& ry) {
  const Big bx = x, by = y, z(0), one(1);
  if (kind == 1) {
    rx = {one, z, bx, -by};
    ry = {z, one, by, bx};
  } else if (kind == 2) {
    rx = {one, bx, by, z, z, z};
    ry = {z, z, z, one, bx, by};
  } else {
    rx = {one, bx, by, bx * by, z, z, z, z};
    ry = {z, z, z, z, one, bx, by, bx * by};
  }
}

inline Big ExactQuadratic(const std::vector<std::vector<Big>>& q, const std::vector<Big>& a) {
  Big s = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < a.size(); ++j) s += a[i] * q[i][j] * a[j];
  return s;
}

inline ExactAnalysis AnalyseExact(int kind, int n, const double* KX, const double* KY,
                                  const double* MX, const double* MY, int newCount = 0,
                                  const double* NX = nullptr, const double* NY = nullptr) {
  ExactAnalysis e;
  e.u = kind == 1 ? 4 : kind == 2 ? 6 : 8;
  e.r = 2 * n - e.u;
  const auto u = static_cast<std::size_t>(e.u);
  std::vector<std::vector<Big>> rows;
  std::vector<Big> obs;
  for (int i = 1; i <= n; ++i) {
    std::vector<Big> rx, ry;
    ExactRows(kind, MX[i], MY[i], rx, ry);
    rows.push_back(rx);
    obs.push_back(Big(KX[i]));
    rows.push_back(ry);
    obs.push_back(Big(KY[i]));
  }
  e.N.assign(u, std::vector<Big>(u));
  std::vector<Big> b(u);
  for (std::size_t k = 0; k < rows.size(); ++k)
    for (std::size_t i = 0; i < u; ++i) {
      b[i] += rows[k][i] * obs[k];
      for (std::size_t j = 0; j < u; ++j) e.N[i][j] += rows[k][i] * rows[k][j];
    }
  e.q.assign(u, std::vector<Big>(u));
  for (std::size_t j = 0; j < u; ++j) {
    std::vector<Big> unit(u);
    unit[j] = 1;
    const std::vector<Big> col = SolveExact(e.N, unit);
    for (std::size_t i = 0; i < u; ++i) e.q[i][j] = col[i];
  }
  std::vector<Big> x(u);
  for (std::size_t i = 0; i < u; ++i)
    for (std::size_t j = 0; j < u; ++j) x[i] += e.q[i][j] * b[j];
  if (kind == 1) {
    e.fit.A = {Big(0), x[0], x[2], -x[3], Big(0)};
    e.fit.B = {Big(0), x[1], x[3], x[2], Big(0)};
  } else {
    const std::size_t m = u / 2;
    for (std::size_t k = 0; k < m; ++k) {
      e.fit.A[k + 1] = x[k];
      e.fit.B[k + 1] = x[m + k];
    }
  }
  const auto dot = [&](const std::vector<Big>& a) {
    Big s = 0;
    for (std::size_t i = 0; i < u; ++i) s += a[i] * x[i];
    return s;
  };
  e.vx.assign(static_cast<std::size_t>(n + 1), Big(0));
  e.vy = e.rx = e.ry = e.vx;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const auto& rx = rows[2 * (k - 1)];
    const auto& ry = rows[2 * (k - 1) + 1];
    e.vx[k] = dot(rx) - KX[i];
    e.vy[k] = dot(ry) - KY[i];
    e.rx[k] = 1 - ExactQuadratic(e.q, rx);
    e.ry[k] = 1 - ExactQuadratic(e.q, ry);
    e.vtv += e.vx[k] * e.vx[k] + e.vy[k] * e.vy[k];
  }
  if (e.r > 0) e.sigma0 = sqrt(e.vtv / e.r);
  const auto sd = [&](std::size_t k) { return e.sigma0 * sqrt(e.q[k][k]); };
  if (kind == 1) {
    e.sdA = {Big(0), sd(0), sd(2), sd(3), Big(0)};
    e.sdB = {Big(0), sd(1), sd(3), sd(2), Big(0)};
    const Big a = x[2], c = x[3];
    e.scale = sqrt(a * a + c * c);
    e.rotation = atan2(c, a);
    const Big s2 = e.scale * e.scale;
    e.scaleSd =
        e.sigma0 * sqrt((a * a * e.q[2][2] + 2 * a * c * e.q[2][3] + c * c * e.q[3][3]) / s2);
    e.rotationSd = e.sigma0 * sqrt((c * c * e.q[2][2] - 2 * a * c * e.q[2][3] + a * a * e.q[3][3]) /
                                   (s2 * s2));
  } else {
    const std::size_t m = u / 2;
    for (std::size_t k = 0; k < m; ++k) {
      e.sdA[k + 1] = sd(k);
      e.sdB[k + 1] = sd(m + k);
    }
  }
  for (int i = 0; i < newCount; ++i) {
    std::vector<Big> rx, ry;
    ExactRows(kind, NX[i], NY[i], rx, ry);
    e.newX.push_back(dot(rx));
    e.newY.push_back(dot(ry));
    e.newSdX.push_back(e.sigma0 * sqrt(ExactQuadratic(e.q, rx)));
    e.newSdY.push_back(e.sigma0 * sqrt(ExactQuadratic(e.q, ry)));
  }
  return e;
}

// P(|T| <= t) for Student's t with nu degrees of freedom, by the finite sums
// of Abramowitz and Stegun 26.7.3 and 26.7.4 (theta = atan(t / sqrt(nu))):
// independent of the library under test.
inline Big StudentCentralExact(const Big& t, int nu) {
  const Big theta = atan(t / sqrt(Big(nu)));
  const Big s = sin(theta), c = cos(theta), c2 = c * c;
  const Big pi = boost::math::constants::pi<Big>();
  if (nu == 1) return 2 * theta / pi;
  Big term = 1, sum = 1;
  if (nu % 2 == 0) {
    for (int k = 2; k <= nu - 2; k += 2) {
      term *= c2 * (k - 1) / k;
      sum += term;
    }
    return s * sum;
  }
  for (int k = 3; k <= nu - 2; k += 2) {
    term *= c2 * (k - 1) / k;
    sum += term;
  }
  return 2 / pi * (theta + s * c * sum);
}

// The t with P(|T| > t) = alpha, by bisection on StudentCentralExact.
inline Big StudentTwoSidedQuantileExact(const Big& alpha, int nu) {
  Big lo = 0, hi = 1;
  while (1 - StudentCentralExact(hi, nu) > alpha) hi *= 2;
  for (int k = 0; k < 400; ++k) {
    const Big mid = (lo + hi) / 2;
    (1 - StudentCentralExact(mid, nu) > alpha ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}

// Pope's critical tau for redundancy r and 2n observations at the
// family-wise level 0.05.
inline Big CriticalTauExact(int r, int n) {
  const Big alpha0 = 1 - pow(Big("0.95"), Big(1) / (2 * n));
  const Big t = StudentTwoSidedQuantileExact(alpha0, r - 1);
  return sqrt(Big(r)) * t / sqrt(r - 1 + t * t);
}

// P(F(2, nu) > f) in closed form: I_z(1, b) = 1 - (1 - z)^b gives
// (nu / (nu + 2 f))^(nu / 2). Evaluated in 100 digits from the exact F, it
// checks Boost.Math's survival function and the F formed from the fit's own
// sums at once, with no part of the library under test in the reference.
inline Big FisherTwoSurvivalExact(const Big& f, int nu) {
  return pow(nu / (nu + 2 * f), Big(nu) / 2);
}

}  // namespace coordconv::testing
