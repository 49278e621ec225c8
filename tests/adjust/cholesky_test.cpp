// CholeskySolve: exact small cases for every mode and status, the pivot
// test at its edge, and properties on random positive-definite matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "adjust/Cholesky.h"

namespace coordconv {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

NormalMatrix Packed(std::initializer_list<double> values) {
  NormalMatrix m{};
  m.fill(-7.0);  // positions beyond the triangle and position 0: must stay
  std::size_t k = 1;
  for (double v : values) m[k++] = v;
  return m;
}
Rhs Vector(std::initializer_list<double> values) {
  Rhs r{};
  r.fill(-9.0);
  std::size_t k = 1;
  for (double v : values) r[k++] = v;
  return r;
}

// Expected values worked out by hand (the 2 x 2 cases) or from the states
// that each outcome leaves: "unchanged" is the input itself.
TEST(CholeskySolveTest, ExactCases) {
  struct Case {
    const char* why;
    NormalMatrix in;
    Rhs b;
    int n, mode;
    std::int16_t status;
    NormalMatrix out;  // not compared when all zero with status 0
    Rhs x;
  };
  const NormalMatrix n2 = Packed({4, 2, 2});
  const Rhs b2 = Vector({2, 1});
  const Case cases[] = {
      {"n = 1, mode 3", Packed({4}), Vector({2}), 1, 3, 0, Packed({0.25}), Vector({0.5})},
      {"n = 1, mode 1", Packed({4}), Vector({2}), 1, 1, 0, Packed({0.5}), Vector({0.5})},
      {"n = 1, mode 2", Packed({4}), Vector({2}), 1, 2, 0, Packed({0.25}), Vector({2})},
      {"n = 2, mode 1: factor, reciprocal diagonal", n2, b2, 2, 1, 0, Packed({0.5, 1, 1}),
       Vector({0.5, 0})},
      {"n = 2, mode 2: inverse, vector kept", n2, b2, 2, 2, 0, Packed({0.5, -0.5, 1}), b2},
      {"n = 2, mode 3: inverse and solution", n2, b2, 2, 3, 0, Packed({0.5, -0.5, 1}),
       Vector({0.5, 0})},
      {"mode 0", n2, b2, 2, 0, 129, n2, b2},
      {"mode 4", n2, b2, 2, 4, 129, n2, b2},
      {"mode -1", n2, b2, 2, -1, 129, n2, b2},
      {"singular [[1,2],[2,4]]: row 1 factored, N(2,2) kept", Packed({1, 2, 4}), b2, 2, 3, 130,
       Packed({1, 2, 4}), b2},
      {"indefinite [[1,2],[2,1]]", Packed({1, 2, 1}), b2, 2, 3, 130, Packed({1, 2, 1}), b2},
      {"all zero: fails in row 1, nothing written", Packed({0, 0, 0, 0, 0, 0}), Vector({1, 2, 3}),
       3, 3, 130, Packed({0, 0, 0, 0, 0, 0}), Vector({1, 2, 3})},
      {"1 + 1e-14 passes", Packed({1, 1, 1 + 1e-14}), b2, 2, 1, 0, {}, {}},
      {"1 + 2e-15 fails although positive", Packed({1, 1, 1 + 2e-15}), b2, 2, 1, 130,
       Packed({1, 1, 1 + 2e-15}), b2},
      {"zero right-hand side, mode 1", n2, Vector({0, 0}), 2, 1, 0, Packed({0.5, 1, 1}),
       Vector({0, 0})},
      {"NaN diagonal fails", Packed({kNaN}), Vector({1}), 1, 3, 130, Packed({kNaN}), Vector({1})},
      {"NaN pivot from a NaN off-diagonal fails", Packed({1, kNaN, 1}), b2, 2, 3, 130,
       Packed({1, kNaN, 1}), b2},
      {"infinite diagonal fails", Packed({kInf}), Vector({1}), 1, 3, 130, Packed({kInf}),
       Vector({1})},
  };
  for (const Case& c : cases) {
    NormalMatrix m = c.in;
    Rhs b = c.b;
    std::int16_t status = -1;
    CholeskySolve(m, b, c.n, c.mode, status);
    EXPECT_EQ(status, c.status) << c.why;
    if (c.status == 0 && c.out == NormalMatrix{}) continue;
    for (std::size_t k = 0; k < m.size(); ++k) {
      if (std::isnan(c.out[k]))
        EXPECT_TRUE(std::isnan(m[k])) << c.why << " position " << k;
      else
        EXPECT_EQ(m[k], c.out[k]) << c.why << " position " << k;
    }
    EXPECT_EQ(b, c.x) << c.why;
  }
}

TEST(CholeskySolveTest, RankDeficientThreeByThreeFailsInRowThreeInEveryMode) {
  // Accumulated from the rows (1, 0, 1), (0, 1, 1), (1, 1, 2), (2, 1, 3): the
  // third column is the sum of the first two.
  for (int mode = 1; mode <= 3; ++mode) {
    NormalMatrix m = Packed({6, 3, 3, 9, 6, 15});
    Rhs b = Vector({1, 2, 3});
    std::int16_t status = -1;
    CholeskySolve(m, b, 3, mode, status);
    EXPECT_EQ(status, 130) << "mode " << mode;
    EXPECT_EQ(m[6], 15.0) << "row 3 keeps N(3,3)";
    EXPECT_DOUBLE_EQ(m[1], 1.0 / std::sqrt(6.0)) << "row 1 factored";
    EXPECT_DOUBLE_EQ(m[4], 9.0 / std::sqrt(6.0)) << "row 3 holds L(3,1)";
    EXPECT_EQ(b, Vector({1, 2, 3}));
  }
}

// Plain Gaussian elimination with partial pivoting on the full matrix.
std::vector<double> Gauss(std::vector<std::vector<double>> a, std::vector<double> b) {
  const std::size_t n = b.size();
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t p = i;
    for (std::size_t r = i + 1; r < n; ++r)
      if (std::abs(a[r][i]) > std::abs(a[p][i])) p = r;
    std::swap(a[i], a[p]);
    std::swap(b[i], b[p]);
    for (std::size_t r = i + 1; r < n; ++r) {
      const double f = a[r][i] / a[i][i];
      for (std::size_t c = i; c < n; ++c) a[r][c] -= f * a[i][c];
      b[r] -= f * b[i];
    }
  }
  std::vector<double> x(n);
  for (std::size_t i = n; i-- > 0;) {
    double s = b[i];
    for (std::size_t c = i + 1; c < n; ++c) s -= a[i][c] * x[c];
    x[i] = s / a[i][i];
  }
  return x;
}

std::vector<std::vector<double>> Full(const NormalMatrix& m, int n) {
  std::vector<std::vector<double>> a(static_cast<std::size_t>(n),
                                     std::vector<double>(static_cast<std::size_t>(n)));
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j)
      a[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)] =
          a[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(i - 1)] =
              m[static_cast<std::size_t>(PackedIndex(i, j))];
  return a;
}

TEST(CholeskySolveTest, OrderFourWithLeadingZerosMatchesGaussianElimination) {
  const NormalMatrix n4 = Packed({5, 1, 4, 2, 1, 6, 0.5, 1.5, 2, 7});
  NormalMatrix m = n4;
  Rhs b = Vector({0, 0, 3.5, -1.25});
  std::int16_t status = -1;
  CholeskySolve(m, b, 4, 1, status);
  ASSERT_EQ(status, 0);
  const std::vector<double> g = Gauss(Full(n4, 4), {0, 0, 3.5, -1.25});
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(b[i + 1], g[i], 1e-14 * std::abs(g[i]) + 1e-15);
}

// Random positive-definite matrices G G^T + D, with rows scaled by powers of
// ten so that the elements span many orders of magnitude.
TEST(CholeskySolveTest, RandomPositiveDefiniteInverseAndSolution) {
  std::mt19937 gen(20240531);
  const auto uniform = [&gen] { return static_cast<double>(gen()) / 4294967296.0 * 2.0 - 1.0; };
  for (int n = 1; n <= 4; ++n) {
    for (int trial = 0; trial < 200; ++trial) {
      std::vector<std::vector<double>> g(4, std::vector<double>(4));
      for (auto& r : g)
        for (double& v : r) v = uniform();
      std::vector<double> scale(4);
      for (double& v : scale) v = std::pow(10.0, std::floor(uniform() * 4));
      NormalMatrix m{};
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= i; ++j) {
          double s = i == j ? 0.5 : 0.0;
          for (int c = 0; c < 4; ++c)
            s += g[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(c)] *
                 g[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(c)];
          m[static_cast<std::size_t>(PackedIndex(i, j))] =
              s * scale[static_cast<std::size_t>(i - 1)] * scale[static_cast<std::size_t>(j - 1)];
        }
      Rhs b{};
      std::vector<double> bv(static_cast<std::size_t>(n));
      for (int i = 1; i <= n; ++i)
        bv[static_cast<std::size_t>(i - 1)] = b[static_cast<std::size_t>(i)] = uniform();

      const auto full = Full(m, n);
      NormalMatrix inv = m;
      std::int16_t status = -1;
      CholeskySolve(inv, b, n, 3, status);
      ASSERT_EQ(status, 0) << "n " << n << " trial " << trial;
      const auto nInv = Full(inv, n);
      // N N^-1 = I, judged in the scaled sense: (D N D)(D^-1 N^-1 D^-1).
      for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
        for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j) {
          double s = 0.0;
          for (std::size_t c = 0; c < static_cast<std::size_t>(n); ++c)
            s += full[i][c] * nInv[c][j];
          s *= scale[j] / scale[i];
          EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-11) << "n " << n << " trial " << trial;
        }
      const std::vector<double> x = Gauss(full, bv);
      for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
        EXPECT_NEAR(b[i + 1] * scale[i], x[i] * scale[i], 1e-11 * (1.0 + std::abs(x[i] * scale[i])))
            << "n " << n << " trial " << trial;
    }
  }
}

}  // namespace
}  // namespace coordconv
