// The rigid, projective and polynomial fits against the exact least-squares
// solution of the same doubles in 100-digit arithmetic (ExactGeneral.h), on
// national-grid coordinates and near 1e7, the projective also under strong
// perspective; exact fits through the fewest points; a polynomial that the
// fit recovers from noisy points; the refusals (too few points, singular
// positions, the horizon); the one evaluation function.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "adjust/ControlBlock.h"
#include "adjust/Model.h"
#include "adjust/ModelRegistry.h"
#include "adjust/Polynomial.h"
#include "adjust/Solve.h"
#include "adjust/Transformation.h"
#include "tests/adjust/AnalysisCases.h"
#include "tests/adjust/ExactGeneral.h"
#include "tests/adjust/Samples.h"

namespace coordconv {
namespace {

using testing::Big;
using testing::ExactGeneral;

constexpr Model kGeneralModels[] = {Model::Rigid, Model::Projective, Model::Polynomial2,
                                    Model::Polynomial3};

double Err(double v, const Big& exact) { return static_cast<double>(abs(Big(v) - exact)); }

// A fit case: control points and new points, with the tolerances of the
// figures in metres (residuals and transformed points; coefficients times
// the largest value they multiply).
struct FitCase {
  std::string name;
  std::vector<ControlPair> control;
  std::vector<NewPoint> news;
  double valueTol = 5e-9;
  double coefTol = 5e-9;
};

FitCase FromRegion(const testing::Region& r, unsigned seed, double valueTol, double coefTol) {
  const testing::Sample d = testing::Make(r, r.points, seed);
  FitCase c{r.name, testing::PairsOf(d), {}, valueTol, coefTol};
  for (std::size_t k = 0; k < d.NX.size(); ++k)
    c.news.push_back({static_cast<std::int32_t>(900 + k), d.NX[k], d.NY[k]});
  return c;
}

FitCase FromPoints(const testing::Points& p, double valueTol, double coefTol) {
  const ControlBlock block = p.Block();
  return {p.name, block.control, block.newPoints, valueTol, coefTol};
}

std::vector<FitCase> FitCases() {
  using testing::Region;
  // Tolerances: what the fits reach with a margin (atop adjust/FitSupport.cpp).
  std::vector<FitCase> cases = {
      FromRegion({"Greek grid in both systems", 476000, 4201000, 476180.25, 4200790.5, 6000, 2.1e-5,
                  1.0000123, 2e-9, 12},
                 7, 5e-9, 5e-9),
      FromRegion({"local measured system to the Greek grid", 476000, 4201000, 3000, 2000, 5000,
                  0.52, 1.0, 1e-9, 12},
                 8, 5e-9, 5e-9),
      FromRegion({"Greek grid to a local system", 2500, 1500, 476000, 4201000, 5000, -0.3, 1.0002,
                  1e-9, 12},
                 9, 5e-9, 5e-9),
      FromRegion({"coordinates near 1e7 in both systems", 9.6e6, 9.9e6, 9.7e6, 9.8e6, 6000, -3.3e-5,
                  0.9999871, 2e-9, 12},
                 10, 1e-8, 1e-8),
      FromRegion(
          {"a 100 km region near 1e7", 9.5e6, 9.95e6, 9.5e6, 9.95e6, 100000, 1e-5, 1.0, 1e-11, 12},
          11, 1e-8, 1e-8),
      FromRegion({"Greek grid, 40 points, a bend", 476000, 4201000, 476180.25, 4200790.5, 8000,
                  2.1e-5, 1.0000123, 2e-8, 40},
                 12, 5e-9, 5e-9),
  };
  cases.push_back(FromPoints(testing::StrongPerspective(), 5e-9, 5e-9));
  return cases;
}

// The largest |value| each coefficient multiplies over the control and new
// points, in the layout of the transformation: for the rigid 1, x, y; for
// the polynomials the terms of u, v.
struct Weights {
  std::vector<double> A, B;
};

Weights WeightsOf(Model model, const Transformation& t, const FitCase& c) {
  Weights w;
  std::vector<std::pair<double, double>> at;
  for (const ControlPair& p : c.control) at.emplace_back(p.x, p.y);
  for (const NewPoint& p : c.news) at.emplace_back(p.x, p.y);
  const std::size_t count = t.A.size();
  w.A.assign(count, 0.0);
  w.B.assign(count, 0.0);
  for (const auto& [x, y] : at) {
    double size[10] = {1.0, std::abs(x), std::abs(y), 0.0};
    if (model != Model::Rigid) {
      PolynomialTerms(static_cast<int>(count), (x - t.x0) / t.scale, (y - t.y0) / t.scale, size);
      for (double& v : size) v = std::abs(v);
    }
    for (std::size_t k = 0; k < count; ++k) {
      w.A[k] = std::max(w.A[k], size[k]);
      w.B[k] = std::max(w.B[k], size[k]);
    }
  }
  return w;
}

// The projective's coefficients, which are of two kinds. Its raw ones, from
// national-grid coordinates, are ill-conditioned one by one (C1 multiplies
// X x, some 1e12, and its error is compensated by those of the A's): they
// are checked as a set, by the raw form evaluated exactly from them at the
// control and new points against the exact fit there. The normalised ones,
// which Evaluate uses, are checked one by one against the exact fit turned
// into the same normalisation, each weighed by the largest value it
// multiplies (1/D, u/D, v/D; fx u/D, fx v/D for c1, c2).
double ProjectiveCoefficientError(const Transformation& t, const ExactGeneral& e,
                                  const FitCase& c) {
  std::vector<std::pair<double, double>> at;
  for (const ControlPair& p : c.control) at.emplace_back(p.x, p.y);
  for (const NewPoint& p : c.news) at.emplace_back(p.x, p.y);
  const Big s = t.scale, x0 = t.x0, y0 = t.y0, X0 = t.X0, Y0 = t.Y0;
  const Big d0 = 1 + e.C1 * x0 + e.C2 * y0;
  const auto numerator = [&](const std::vector<Big>& a, const Big& K) {
    return std::vector<Big>{((a[0] - K) + (a[1] - K * e.C1) * x0 + (a[2] - K * e.C2) * y0) / d0,
                            (a[1] - K * e.C1) * s / d0, (a[2] - K * e.C2) * s / d0};
  };
  const std::vector<Big> na = numerator(e.A, X0), nb = numerator(e.B, Y0);
  const Big nc[2] = {e.C1 * s / d0, e.C2 * s / d0};
  double worst = 0.0;
  for (const auto& [x, y] : at) {
    const Big bx = x, by = y;
    // The raw form from the doubles, exactly.
    const Big dr = 1 + Big(t.C1) * bx + Big(t.C2) * by;
    const Big Xr = (Big(t.A[0]) + Big(t.A[1]) * bx + Big(t.A[2]) * by) / dr;
    const Big Yr = (Big(t.B[0]) + Big(t.B[1]) * bx + Big(t.B[2]) * by) / dr;
    const Big de = 1 + e.C1 * bx + e.C2 * by;
    const Big Xe = (e.A[0] + e.A[1] * bx + e.A[2] * by) / de;
    const Big Ye = (e.B[0] + e.B[1] * bx + e.B[2] * by) / de;
    worst = std::max({worst, static_cast<double>(abs(Xr - Xe)), static_cast<double>(abs(Yr - Ye))});
    // The normalised ones.
    const Big u = (bx - x0) / s, v = (by - y0) / s;
    const double d = std::abs(static_cast<double>(1 + nc[0] * u + nc[1] * v));
    const double fx = std::abs(static_cast<double>(Xe - X0)),
                 fy = std::abs(static_cast<double>(Ye - Y0));
    const double size[3] = {1.0 / d, std::abs(static_cast<double>(u)) / d,
                            std::abs(static_cast<double>(v)) / d};
    for (std::size_t k = 0; k < 3; ++k) {
      worst = std::max(worst, Err(t.normalised[k], na[k]) * size[k]);
      worst = std::max(worst, Err(t.normalised[3 + k], nb[k]) * size[k]);
    }
    worst = std::max(worst, Err(t.normalised[6], nc[0]) * std::max(fx, fy) * size[1]);
    worst = std::max(worst, Err(t.normalised[7], nc[1]) * std::max(fx, fy) * size[2]);
  }
  return worst;
}

TEST(GeneralFitTest, AgreesWithExactLeastSquares) {
  for (const FitCase& c : FitCases()) {
    for (const Model model : kGeneralModels) {
      const std::string where = c.name + ", " + std::string(PropertiesOf(model).batchName);
      const auto fit = ModelOf(model).Fit(c.control);
      ASSERT_TRUE(fit) << where << ": failure " << static_cast<int>(fit.error());
      const Transformation& t = fit->t;
      const ExactGeneral e =
          testing::AnalyseExactGeneral(model, c.control, c.news, t.x0, t.y0, t.scale);
      ASSERT_TRUE(e.converged) << where;
      EXPECT_EQ(t.model, model) << where;

      ASSERT_EQ(t.A.size(), e.A.size()) << where;
      ASSERT_EQ(t.B.size(), e.B.size()) << where;
      double worstCoef = 0.0;
      if (model == Model::Projective) {
        worstCoef = ProjectiveCoefficientError(t, e, c);
      } else {
        const Weights w = WeightsOf(model, t, c);
        for (std::size_t k = 0; k < t.A.size(); ++k) {
          worstCoef = std::max(worstCoef, Err(t.A[k], e.A[k]) * w.A[k]);
          worstCoef = std::max(worstCoef, Err(t.B[k], e.B[k]) * w.B[k]);
        }
      }

      double worstValue = 0.0, worstReduced = 0.0;
      ASSERT_EQ(fit->vx.size(), c.control.size()) << where;
      Big vtv = 0;
      double fitVtv = 0.0;
      for (std::size_t i = 0; i < c.control.size(); ++i) {
        const ControlPair& p = c.control[i];
        const TransformedPoint got = ModelOf(t.model).Evaluate(t, p.x, p.y);
        worstValue = std::max({worstValue, Err(got.X - p.X, e.vx[i]), Err(got.Y - p.Y, e.vy[i])});
        worstReduced = std::max({worstReduced, Err(fit->vx[i], e.vx[i]), Err(fit->vy[i], e.vy[i])});
        vtv += e.vx[i] * e.vx[i] + e.vy[i] * e.vy[i];
        fitVtv = fitVtv + (fit->vx[i] * fit->vx[i] + fit->vy[i] * fit->vy[i]);
      }
      for (std::size_t k = 0; k < c.news.size(); ++k) {
        const TransformedPoint got = ModelOf(t.model).Evaluate(t, c.news[k].x, c.news[k].y);
        worstValue = std::max({worstValue, Err(got.X, e.newX[k]), Err(got.Y, e.newY[k])});
      }
      EXPECT_LT(worstValue, c.valueTol) << where;
      // The residuals in reduced coordinates carry none of the rounding of
      // the known coordinates: 1e-11 m (4e-12 reached).
      EXPECT_LT(worstReduced, 1e-11) << where;
      EXPECT_LT(worstCoef, c.coefTol) << where;
      // The sum of squares the statistics use: 1e-14 relative (5e-16
      // reached; the rounding of the coefficients enters it to the second
      // order only).
      const double vtvErr = static_cast<double>(abs(Big(fitVtv) - vtv) / vtv);
      EXPECT_LT(vtvErr, 1e-14) << where;
      if (model == Model::Projective) {
        EXPECT_LE(fit->iterations, 5) << where;
        // The normalised form, 1 at the centroid, is the raw denominator
        // divided by its value there.
        const Big d0 = 1 + e.C1 * t.x0 + e.C2 * t.y0;
        for (const ControlPair& p : c.control)
          EXPECT_LT(Err(ProjectiveDenominator(t, p.x, p.y), (1 + e.C1 * p.x + e.C2 * p.y) / d0),
                    1e-13)
              << where;
      }
      if (::testing::Test::HasFailure() || std::getenv("GENERAL_ERRORS"))
        std::printf("%s: values %.1e reduced %.1e coef %.1e vtv %.1e steps %d\n", where.c_str(),
                    worstValue, worstReduced, worstCoef, vtvErr, fit->iterations);
    }
  }
}

}  // namespace
}  // namespace coordconv

namespace coordconv {
namespace {

// A raw polynomial sum p_ij x^i y^j of degree up to 3.
struct RawPolynomial {
  double p[4][4] = {};  // p[i][j], i + j <= 3
  double operator()(double x, double y) const {
    double sum = 0.0;
    for (int i = 0; i <= 3; ++i)
      for (int j = 0; i + j <= 3; ++j) sum += p[i][j] * std::pow(x, i) * std::pow(y, j);
    return sum;
  }
  // The coefficient of u^a v^b of the same polynomial in u = (x - x0) / s,
  // v = (y - y0) / s: s^(a + b) sum_{i >= a, j >= b} p_ij C(i, a) C(j, b)
  // x0^(i - a) y0^(j - b), exactly.
  Big Reduced(int a, int b, double x0, double y0, double s) const {
    const auto choose = [](int n, int k) {
      int c = 1;
      for (int t = 0; t < k; ++t) c = c * (n - t) / (t + 1);
      return c;
    };
    Big sum = 0;
    for (int i = a; i <= 3; ++i)
      for (int j = b; i + j <= 3; ++j)
        sum +=
            Big(p[i][j]) * choose(i, a) * choose(j, b) * pow(Big(x0), i - a) * pow(Big(y0), j - b);
    return sum * pow(Big(s), a + b);
  }
};

// The exponents (a, b) of the polynomial terms, in their order.
constexpr int kTermPowers[10][2] = {{0, 0}, {1, 0}, {0, 1}, {2, 0}, {0, 2},
                                    {1, 1}, {3, 0}, {0, 3}, {2, 1}, {1, 2}};

// Through the fewest points each model fits exactly, and its coefficients
// are those of the construction: r = 0 (the rigid r = 1, its two points a
// rigid motion apart), no s0, the known points reproduced, a new point
// transformed as the construction transforms it.
TEST(GeneralFitTest, ExactThroughTheFewestPoints) {
  // The rigid: turned by 0.7 rad and shifted onto the Greek grid.
  {
    const double t = 0.7, c = std::cos(t), s = std::sin(t);
    ControlBlock block;
    const double pts[2][2] = {{100.0, 200.0}, {900.0, 650.0}};
    for (int i = 0; i < 2; ++i) {
      const double x = pts[i][0], y = pts[i][1];
      block.control.push_back(
          {i + 1, 476000.0 + (c * x - s * y), 4201000.0 + (s * x + c * y), x, y});
    }
    block.newPoints.push_back({9, 400.0, -300.0});
    const auto a = Solve(Model::Rigid, block);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->redundancy, 1);
    EXPECT_TRUE(a->exact);
    // Known coordinates rounded at 4.2e6 (5e-10 m) over 900 m: 1e-12.
    EXPECT_NEAR(a->A[1], c, 1e-12);
    EXPECT_NEAR(a->A[2], -s, 1e-12);
    EXPECT_NEAR(a->B[1], s, 1e-12);
    EXPECT_NEAR(a->B[2], c, 1e-12);
    EXPECT_NEAR(a->A[0], 476000.0, 1e-8);
    EXPECT_NEAR(a->B[0], 4201000.0, 1e-8);
    ASSERT_TRUE(a->rigid);
    EXPECT_NEAR(a->rigid->rotationGon, 0.7 * 200.0 / std::numbers::pi, 1e-10);
    EXPECT_NEAR(a->rigid->rotationDeg, 0.7 * 180.0 / std::numbers::pi, 1e-10);
    EXPECT_NEAR(a->newPoints[0].X, 476000.0 + (c * 400.0 + s * 300.0), 1e-8);
    EXPECT_NEAR(a->newPoints[0].Y, 4201000.0 + (s * 400.0 - c * 300.0), 1e-8);
  }
  // The projective: X = (100 + 1.1 x + 0.2 y) / (1 + 2e-4 x - 1.5e-4 y),
  // Y = (200 - 0.15 x + 0.95 y) / (the same), at the corners of a
  // 1000 x 800 rectangle.
  {
    const double A[3] = {100.0, 1.1, 0.2}, B[3] = {200.0, -0.15, 0.95}, C[2] = {2e-4, -1.5e-4};
    const auto map = [&](double x, double y, double& X, double& Y) {
      const double d = 1.0 + C[0] * x + C[1] * y;
      X = (A[0] + A[1] * x + A[2] * y) / d;
      Y = (B[0] + B[1] * x + B[2] * y) / d;
    };
    ControlBlock block;
    const double pts[4][2] = {{0, 0}, {1000, 0}, {1000, 800}, {0, 800}};
    for (int i = 0; i < 4; ++i) {
      double X, Y;
      map(pts[i][0], pts[i][1], X, Y);
      block.control.push_back({i + 1, X, Y, pts[i][0], pts[i][1]});
    }
    block.newPoints.push_back({9, 1500.0, 300.0});
    const auto a = Solve(Model::Projective, block);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->redundancy, 0);
    EXPECT_TRUE(a->exact);
    EXPECT_FALSE(a->sigma0);
    const Transformation& t = a->transformation;
    ASSERT_EQ(t.A.size(), 3u);
    ASSERT_EQ(t.B.size(), 3u);
    // Relative 1e-12 (coordinates of some 1000 m to rounding).
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_NEAR(t.A[k], A[k], 1e-12 * std::max(1.0, std::abs(A[k]))) << "A" << k + 1;
      EXPECT_NEAR(t.B[k], B[k], 1e-12 * std::max(1.0, std::abs(B[k]))) << "B" << k + 1;
      EXPECT_FALSE(t.sdA[k] || t.sdB[k]);
    }
    EXPECT_NEAR(t.C1, C[0], 1e-15);
    EXPECT_NEAR(t.C2, C[1], 1e-15);
    EXPECT_FALSE(t.sdC1 || t.sdC2);
    for (const PointAnalysis& p : a->points) {
      EXPECT_NEAR(p.vx, 0.0, 1e-12);
      EXPECT_NEAR(p.vy, 0.0, 1e-12);
    }
    double X, Y;
    map(1500.0, 300.0, X, Y);
    EXPECT_NEAR(a->newPoints[0].X, X, 1e-10);
    EXPECT_NEAR(a->newPoints[0].Y, Y, 1e-10);
  }
  // The polynomials: X and Y raw polynomials of x and y, through 6 and 10
  // points; the coefficients of the reduced terms are their Taylor
  // coefficients at the centroid, times powers of the scale.
  RawPolynomial fx, fy;
  fx.p[0][0] = 150.0, fx.p[1][0] = 1.01, fx.p[0][1] = 0.02, fx.p[2][0] = 3e-5;
  fx.p[0][2] = -2e-5, fx.p[1][1] = 1e-5;
  fy.p[0][0] = 250.0, fy.p[1][0] = -0.03, fy.p[0][1] = 0.99, fy.p[2][0] = -1e-5;
  fy.p[0][2] = 4e-5, fy.p[1][1] = 2e-5;
  RawPolynomial gx = fx, gy = fy;
  gx.p[3][0] = 2e-9, gx.p[0][3] = -1e-9, gx.p[2][1] = 3e-9, gx.p[1][2] = 1e-9;
  gy.p[3][0] = -1e-9, gy.p[0][3] = 2e-9, gy.p[2][1] = -2e-9, gy.p[1][2] = 4e-9;
  struct PolyCase {
    Model model;
    const RawPolynomial *X, *Y;
    std::vector<std::pair<double, double>> at;
  };
  const PolyCase polys[] = {
      {Model::Polynomial2,
       &fx,
       &fy,
       {{0, 0}, {1000, 0}, {0, 1000}, {1000, 1000}, {500, 300}, {200, 700}}},
      {Model::Polynomial3,
       &gx,
       &gy,
       {{0, 0},
        {1000, 0},
        {0, 1000},
        {1000, 1000},
        {500, 300},
        {200, 700},
        {800, 450},
        {350, 900},
        {650, 150},
        {100, 400}}},
  };
  for (const PolyCase& pc : polys) {
    const std::string where(PropertiesOf(pc.model).batchName);
    ControlBlock block;
    for (std::size_t i = 0; i < pc.at.size(); ++i) {
      const auto [x, y] = pc.at[i];
      block.control.push_back(
          {static_cast<std::int32_t>(i + 1), (*pc.X)(x, y), (*pc.Y)(x, y), x, y});
    }
    block.newPoints.push_back({99, 1200.0, -100.0});
    const auto a = Solve(pc.model, block);
    ASSERT_TRUE(a) << where;
    EXPECT_EQ(a->redundancy, 0) << where;
    EXPECT_TRUE(a->exact) << where;
    const Transformation& t = a->transformation;
    const std::size_t count = ModelOf(pc.model).Layout().a;
    ASSERT_EQ(t.A.size(), count) << where;
    for (std::size_t k = 0; k < count; ++k) {
      const int pa = kTermPowers[k][0], pb = kTermPowers[k][1];
      // Within 1e-9 m of what the term contributes at its largest (|u|,
      // |v| below 2 here).
      EXPECT_LT(Err(t.A[k], pc.X->Reduced(pa, pb, t.x0, t.y0, t.scale)) * std::pow(2.0, pa + pb),
                1e-9)
          << where << " A" << k + 1;
      EXPECT_LT(Err(t.B[k], pc.Y->Reduced(pa, pb, t.x0, t.y0, t.scale)) * std::pow(2.0, pa + pb),
                1e-9)
          << where << " B" << k + 1;
    }
    EXPECT_NEAR(a->newPoints[0].X, (*pc.X)(1200.0, -100.0), 1e-9) << where;
    EXPECT_NEAR(a->newPoints[0].Y, (*pc.Y)(1200.0, -100.0), 1e-9) << where;
  }
}

// A second-order polynomial with known coefficients on 30 points over 2 km
// of the Greek grid, with uniform noise of +-3 mm on the known coordinates:
// the fit recovers every coefficient to within four of its standard
// deviations, and s0 is that of the noise (sqrt(3) mm) to 30%.
TEST(GeneralFitTest, RecoversAKnownPolynomialFromNoisyPoints) {
  std::mt19937 gen(23);
  const auto unit = [&] { return static_cast<double>(gen()) / 4294967296.0; };
  std::vector<double> mx, my;
  for (int i = 0; i < 30; ++i) {
    mx.push_back(std::round((475000.0 + 2000.0 * unit()) * 1000.0) / 1000.0);
    my.push_back(std::round((4200000.0 + 2000.0 * unit()) * 1000.0) / 1000.0);
  }
  // The reduction as the fit defines it.
  double x0 = 0.0, y0 = 0.0, spread = 0.0;
  for (int i = 0; i < 30; ++i) {
    x0 += mx[static_cast<std::size_t>(i)] / 30.0;
    y0 += my[static_cast<std::size_t>(i)] / 30.0;
  }
  for (int i = 0; i < 30; ++i)
    spread += std::pow(mx[static_cast<std::size_t>(i)] - x0, 2) +
              std::pow(my[static_cast<std::size_t>(i)] - y0, 2);
  const double s = std::sqrt(spread / 30.0);
  // X = A1 + A2 u + ... in metres: a turn, a scale and 5 to 20 cm of bend.
  const double A[6] = {3000.0, 820.0, -120.0, 0.15, -0.08, 0.2};
  const double B[6] = {5000.0, 118.0, 815.0, -0.05, 0.12, -0.1};
  ControlBlock block;
  for (std::size_t i = 0; i < 30; ++i) {
    const double u = (mx[i] - x0) / s, v = (my[i] - y0) / s;
    const double terms[6] = {1.0, u, v, u * u, v * v, u * v};
    double X = 0.0, Y = 0.0;
    for (int k = 0; k < 6; ++k) {
      X += A[k] * terms[k];
      Y += B[k] * terms[k];
    }
    block.control.push_back({static_cast<std::int32_t>(i + 1), X + (unit() - 0.5) * 0.006,
                             Y + (unit() - 0.5) * 0.006, mx[i], my[i]});
  }
  const auto a = Solve(Model::Polynomial2, block);
  ASSERT_TRUE(a);
  const Transformation& t = a->transformation;
  EXPECT_NEAR(t.x0, x0, 1e-9);
  EXPECT_NEAR(t.y0, y0, 1e-9);
  EXPECT_NEAR(t.scale, s, 1e-12 * s);
  ASSERT_TRUE(a->sigma0);
  EXPECT_NEAR(*a->sigma0, 0.003 / std::sqrt(3.0), 0.3 * 0.003 / std::sqrt(3.0));
  ASSERT_EQ(t.A.size(), 6u);
  for (std::size_t k = 0; k < 6; ++k) {
    ASSERT_TRUE(t.sdA[k] && t.sdB[k]);
    EXPECT_LT(std::abs(t.A[k] - A[k]), 4.0 * *t.sdA[k]) << "A" << k + 1;
    EXPECT_LT(std::abs(t.B[k] - B[k]), 4.0 * *t.sdB[k]) << "B" << k + 1;
    // The bend is well determined: its coefficients to within 3 mm.
    EXPECT_LT(*t.sdA[k], 0.003) << "A" << k + 1;
  }
}

// The least number of points, and positions where a model is singular:
// each refused as singular, by Solve and by the model's Fit alike.
TEST(GeneralFitTest, RefusesTooFewPointsAndSingularPositions) {
  const auto on = [](std::vector<std::pair<double, double>> at) {
    ControlBlock block;
    for (std::size_t i = 0; i < at.size(); ++i)
      block.control.push_back({static_cast<std::int32_t>(i + 1), 1000.0 + at[i].first * 1.1,
                               2000.0 + at[i].second * 0.9 + at[i].first * 1e-4, at[i].first,
                               at[i].second});
    return block;
  };
  std::vector<std::pair<double, double>> line, circle, cubic;
  for (int i = 0; i < 10; ++i) {
    line.emplace_back(100.0 * i, 50.0 * i + 7.0);
    const double a = 0.6 * i;
    circle.emplace_back(500.0 + 300.0 * std::cos(a), 400.0 + 300.0 * std::sin(a));
    const double x = -1.0 + 0.25 * i;  // y = x^3, in hundreds of metres
    cubic.emplace_back(100.0 * x, 100.0 * x * x * x);
  }
  const std::vector<std::pair<double, double>> general = {
      {0, 0},     {1000, 0},  {0, 1000},  {1000, 1000}, {500, 300},
      {200, 700}, {800, 450}, {350, 900}, {650, 150},   {100, 400}};
  const auto first = [](const std::vector<std::pair<double, double>>& v, std::size_t count) {
    return std::vector<std::pair<double, double>>(v.begin(),
                                                  v.begin() + static_cast<std::ptrdiff_t>(count));
  };
  struct Case {
    const char* why;
    Model model;
    ControlBlock block;
    SolveFailure failure = SolveFailure::Singular;
  };
  const Case cases[] = {
      {"rigid, one point", Model::Rigid, on(first(general, 1)), SolveFailure::TooFewPoints},
      {"rigid, three measured points in one place", Model::Rigid,
       on({{300, 300}, {300, 300}, {300, 300}})},
      {"projective, three points", Model::Projective, on(first(general, 3)),
       SolveFailure::TooFewPoints},
      {"projective, five collinear points", Model::Projective, on(first(line, 5))},
      {"projective, four points of which three are collinear", Model::Projective,
       on({{0, 0}, {500, 0}, {1000, 0}, {300, 700}})},
      {"polynomial2, five points", Model::Polynomial2, on(first(general, 5)),
       SolveFailure::TooFewPoints},
      {"polynomial2, eight collinear points", Model::Polynomial2, on(first(line, 8))},
      {"polynomial2, six points on a circle", Model::Polynomial2, on(first(circle, 6))},
      {"polynomial3, nine points", Model::Polynomial3, on(first(general, 9)),
       SolveFailure::TooFewPoints},
      {"polynomial3, ten points on one cubic", Model::Polynomial3, on(cubic)},
  };
  for (const Case& c : cases) {
    const auto a = Solve(c.model, c.block);
    ASSERT_FALSE(a) << c.why;
    EXPECT_EQ(a.error(), c.failure) << c.why;
    const auto f = ModelOf(c.model).Fit(c.block.control);
    ASSERT_FALSE(f) << c.why;
    EXPECT_EQ(f.error(), FitFailure::Singular) << c.why;
  }
  // The same models on points in general position fit.
  for (const Model model : kGeneralModels)
    EXPECT_TRUE(Solve(model, on(general))) << PropertiesOf(model).batchName;
}

// The horizon line of the projective: control points on both sides of it
// (a projective through them exists, but maps those beyond it through
// infinity), a new point or a check point across it; each refuses the
// projective. The comparison of another model leaves out the projective
// whose horizon crosses the points in the fit, and keeps the one whose
// horizon only a new point crosses.
TEST(GeneralFitTest, RefusesPointsAcrossTheHorizon) {
  // Known coordinates through X = 476000 + (1.2 dx + 0.3 dy) / d, d = 1 +
  // 1.4 dx / 1500 (dx = x - 2500): the horizon is the line x = 1428.6.
  const auto map = [](double x, double y, double& X, double& Y) {
    const double dx = x - 2500.0, dy = y - 3500.0;
    const double d = 1.0 + 1.4 * dx / 1500.0;
    X = 476000.0 + (1.2 * dx + 0.3 * dy) / d;
    Y = 4201000.0 + (-0.25 * dx + 1.1 * dy) / d;
  };
  ControlBlock across;
  const double xs[] = {1000.0, 1150.0, 2000.0, 2600.0, 3200.0, 3800.0, 4000.0};
  int id = 1;
  for (const double x : xs)
    for (const double y : {2000.0, 3300.0, 5000.0}) {
      double X, Y;
      map(x + (id % 3) * 13.0, y, X, Y);
      across.control.push_back({id++, X, Y, x + (id % 3) * 13.0, y});
    }
  // The premise: the exact projective has denominators of both signs.
  const auto e = testing::AnalyseExactGeneral(Model::Projective, across.control, {});
  ASSERT_TRUE(e.converged);
  const auto [lo, hi] = std::minmax_element(e.denominator.begin(), e.denominator.end());
  ASSERT_TRUE(*lo < 0 && *hi > 0);
  const auto a = Solve(Model::Projective, across);
  ASSERT_FALSE(a);
  EXPECT_EQ(a.error(), SolveFailure::Horizon);
  const auto f = ModelOf(Model::Projective).Fit(across.control);
  ASSERT_FALSE(f);
  EXPECT_EQ(f.error(), FitFailure::Horizon);
  const auto affine = Solve(Model::Affine, across);
  ASSERT_TRUE(affine);
  for (const ModelSummary& m : affine->models) EXPECT_NE(m.model, Model::Projective);
  for (const ModelTest& t : affine->tests) EXPECT_NE(t.to, Model::Projective);

  // Control points on the near side only (x >= 2000, d >= 0.53); a new
  // point at x = 1000 (d = -0.4), which leaves the fit as it is and alone
  // is marked, without figures; then a check point there, which refuses
  // the fit.
  ControlBlock near;
  for (const ControlPair& p : across.control)
    if (p.x >= 2000.0) near.control.push_back(p);
  const auto nearFit = Solve(Model::Projective, near);
  ASSERT_TRUE(nearFit);
  ControlBlock withNew = near;
  withNew.newPoints.push_back({91, 2600.0, 3000.0});
  withNew.newPoints.push_back({90, 1000.0, 3000.0});
  const auto b = Solve(Model::Projective, withNew);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->transformation.A, nearFit->transformation.A);
  EXPECT_EQ(b->transformation.B, nearFit->transformation.B);
  EXPECT_EQ(b->sigma0, nearFit->sigma0);
  ASSERT_EQ(b->newPoints.size(), 2u);
  EXPECT_EQ(b->newPoints[0].status, NewPointAnalysis::Status::Transformed);
  EXPECT_TRUE(b->newPoints[0].sdX && b->newPoints[0].ellipse);
  const NewPointAnalysis& beyond = b->newPoints[1];
  EXPECT_EQ(beyond.status, NewPointAnalysis::Status::BeyondHorizon);
  EXPECT_TRUE(std::isnan(beyond.X) && std::isnan(beyond.Y));
  EXPECT_FALSE(beyond.sdX || beyond.sdY || beyond.ellipse || beyond.externalReliability);
  ControlBlock withCheck = near;
  withCheck.control.push_back(across.control.front());
  withCheck.control.back().role = Role::Check;
  const auto c = Solve(Model::Projective, withCheck);
  ASSERT_FALSE(c);
  EXPECT_EQ(c.error(), SolveFailure::Horizon);
  const auto affineNew = Solve(Model::Affine, withNew);
  ASSERT_TRUE(affineNew);
  EXPECT_TRUE(std::any_of(affineNew->models.begin(), affineNew->models.end(),
                          [](const ModelSummary& m) { return m.model == Model::Projective; }));
  // The near side's point transformed checks the premise: its denominator
  // is positive, the far one's is not.
  const auto fit = ModelOf(Model::Projective).Fit(near.control);
  ASSERT_TRUE(fit);
  EXPECT_FALSE(ModelOf(Model::Projective).BeyondHorizon(fit->t, 2600.0, 3000.0));
  EXPECT_TRUE(ModelOf(Model::Projective).BeyondHorizon(fit->t, 1000.0, 3000.0));
}

// Points that no projective fits (known and measured coordinates drawn
// independently): Gauss-Newton does not converge in kMaxIterations steps,
// and the projective is refused, and left out of the comparison.
TEST(GeneralFitTest, RefusesAProjectiveThatDoesNotConverge) {
  ControlBlock block;
  block.control = {{1, 837, 550, 439, 117}, {2, 729, 5, 833, 201},  {3, 18, 723, 749, 159},
                   {4, 419, 51, 12, 700},   {5, 8, 840, 112, 135},  {6, 90, 683, 40, 970},
                   {7, 975, 29, 311, 472},  {8, 992, 213, 693, 742}};
  const auto a = Solve(Model::Projective, block);
  ASSERT_FALSE(a);
  EXPECT_EQ(a.error(), SolveFailure::NoConvergence);
  const auto affine = Solve(Model::Affine, block);
  ASSERT_TRUE(affine);
  for (const ModelSummary& m : affine->models) EXPECT_NE(m.model, Model::Projective);
}

// Evaluate is, for the similarity, affine and rigid, the operations of
// ApplyCommonForm over A1..B4, and for the bilinear the same operations on
// its reduced form: the same doubles, at the control points and far from
// them; the common form of the solution is the transformation's.
TEST(GeneralFitTest, EvaluateIsTheCommonFormBitForBit) {
  const testing::Region region{"Greek grid", 476000, 4201000,   476180.25, 4200790.5,
                               6000,         2.1e-5, 1.0000123, 2e-9,      12};
  const testing::Sample d = testing::Make(region, 12, 4);
  ControlBlock block;
  block.control = testing::PairsOf(d);
  std::mt19937 gen(8);
  for (const Model model : {Model::Rigid, Model::Similarity, Model::Affine, Model::Bilinear}) {
    const auto a = Solve(model, block);
    ASSERT_TRUE(a);
    const Transformation& t = a->transformation;
    ASSERT_EQ(t.A.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(t.A[k], a->A[k]);
      EXPECT_EQ(t.B[k], a->B[k]);
      EXPECT_EQ(t.sdA[k], a->sdA[k]);
      EXPECT_EQ(t.sdB[k], a->sdB[k]);
    }
    for (int k = 0; k < 200; ++k) {
      const double x = 476180.25 + (static_cast<double>(gen() % 2000001) - 1e6) * 0.0125;
      const double y = 4200790.5 + (static_cast<double>(gen() % 2000001) - 1e6) * 0.0125;
      const TransformedPoint p = ModelOf(t.model).Evaluate(t, x, y);
      EXPECT_EQ(t.reducedForm, model == Model::Bilinear);
      if (t.reducedForm) {
        const std::array<double, 8>& c = t.normalised;
        EXPECT_EQ(p.X, t.X0 + ApplyCommonForm({c[0], c[1], c[2], c[3]}, x - t.x0, y - t.y0));
        EXPECT_EQ(p.Y, t.Y0 + ApplyCommonForm({c[4], c[5], c[6], c[7]}, x - t.x0, y - t.y0));
        continue;
      }
      EXPECT_EQ(p.X, ApplyCommonForm(a->A, x, y));
      EXPECT_EQ(p.Y, ApplyCommonForm(a->B, x, y));
    }
  }
}

}  // namespace
}  // namespace coordconv
