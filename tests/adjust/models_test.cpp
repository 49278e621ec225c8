// FitModel on small point sets whose exact answer is known by construction.
// (The refused point sets are tested through ComputeTransformation, with
// their message.)
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "adjust/Models.h"

namespace coordconv {
namespace {

struct Pt {
  double x, y;
};

// Fits with known[i] and measured[i] as control point i + 1.
Coefficients Fit(int kind, const std::vector<Pt>& known, const std::vector<Pt>& measured,
                 std::int16_t& status) {
  std::vector<double> KX{0}, KY{0}, MX{0}, MY{0};
  for (const Pt& p : known) KX.push_back(p.x), KY.push_back(p.y);
  for (const Pt& p : measured) MX.push_back(p.x), MY.push_back(p.y);
  return FitModel(kind, {static_cast<int>(known.size()), KX, KY, MX, MY}, status);
}

// Expected coefficients A1..A4, B1..B4, from the construction of each case.
struct Case {
  const char* why;
  int kind;
  std::vector<Pt> known, measured;
  std::array<double, 8> expected;
  double tol;        // metres
  double xy = 10.0;  // the size of x y, by which A4 and B4 are weighed
};

TEST(FitModelTest, KnownTransformations) {
  const std::vector<Pt> grid = {{476000, 4201000},
                                {479000, 4201500},
                                {477500, 4204000},
                                {475500, 4203000},
                                {478000, 4202500}};
  std::vector<Pt> shifted;
  for (const Pt& p : grid) shifted.push_back({p.x + 100, p.y + 200});
  // X = 10 + 2x - 3y + 0.5xy, Y = -4 + x + y - 0.25xy at four points.
  const std::vector<Pt> four = {{0, 0}, {2, 0}, {0, 2}, {3, 5}};
  std::vector<Pt> bilinear;
  for (const Pt& p : four)
    bilinear.push_back(
        {10 + 2 * p.x - 3 * p.y + 0.5 * p.x * p.y, -4 + p.x + p.y - 0.25 * p.x * p.y});
  const Case cases[] = {
      {"pure translation by (100, 200)",
       kSimilarity,
       shifted,
       grid,
       {100, 1, 0, 0, 200, 0, 1, 0},
       1e-9},
      {"+90 degrees, from x towards y",
       kSimilarity,
       {{0, 1}, {-1, 0}},
       {{1, 0}, {0, 1}},
       {0, 0, -1, 0, 0, 1, 0, 0},
       1e-15},
      {"similarity through two points: scale 2, +90 degrees, shift (5, 7)",
       kSimilarity,
       {{5, 7}, {5, 13}},
       {{0, 0}, {3, 0}},
       {5, 0, -2, 0, 7, 2, 0, 0},
       1e-14},
      {"affine identity on the grid", kAffine, grid, grid, {0, 1, 0, 0, 0, 0, 1, 0}, 1e-9},
      {"affine through three points: X = 1 + 2x, Y = 3 - y + 4x",
       kAffine,
       {{1, 3}, {3, 7}, {1, 2}},
       {{0, 0}, {1, 0}, {0, 1}},
       {1, 2, 0, 0, 3, 4, -1, 0},
       1e-14},
      {"bilinear through four points",
       kBilinear,
       bilinear,
       four,
       {10, 2, -3, 0.5, -4, 1, 1, -0.25},
       1e-13},
      {"bilinear on an affine grid: A4 = B4 = 0 to rounding",
       kBilinear,
       shifted,
       grid,
       {100, 1, 0, 0, 200, 0, 1, 0},
       1e-9,
       2e12},
  };
  for (const Case& c : cases) {
    std::int16_t status = -1;
    const Coefficients got = Fit(c.kind, c.known, c.measured, status);
    ASSERT_EQ(status, 0) << c.why;
    for (std::size_t k = 0; k < 4; ++k) {
      const double weight = k == 3 ? c.xy : 1.0;
      EXPECT_NEAR(got.A[k + 1] * weight, c.expected[k] * weight, c.tol) << c.why << " A" << k + 1;
      EXPECT_NEAR(got.B[k + 1] * weight, c.expected[k + 4] * weight, c.tol)
          << c.why << " B" << k + 1;
    }
    if (c.kind != kBilinear) {
      EXPECT_EQ(got.A[4], 0.0) << c.why;
      EXPECT_EQ(got.B[4], 0.0) << c.why;
    }
    EXPECT_EQ(got.A[0], 0.0);
    EXPECT_EQ(got.B[0], 0.0);
  }
}

TEST(FitModelTest, OtherKindsComputeNothing) {
  for (int kind : {0, 4, -1}) {
    std::int16_t status = -1;
    const Coefficients got = Fit(kind, {{1, 2}, {3, 4}, {5, 7}}, {{1, 2}, {3, 4}, {5, 7}}, status);
    EXPECT_EQ(status, 1) << kind;
    EXPECT_EQ(got.A, (std::array<double, 5>{})) << kind;
    EXPECT_EQ(got.B, (std::array<double, 5>{})) << kind;
  }
}

}  // namespace
}  // namespace coordconv
