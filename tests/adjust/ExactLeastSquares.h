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
