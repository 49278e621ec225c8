// The three plane transformation models, fitted by unit-weight least squares
// to control points, in the common form
//   X = A1 + A2 x + A3 y + A4 x y,   Y = B1 + B2 x + B3 y + B4 x y
// where x, y are measured and X, Y known (reference) coordinates.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "adjust/NormalEquations.h"

namespace coordconv {

inline constexpr int kSimilarity = 1;  // X = u1 + u3 x - u4 y, Y = u2 + u4 x + u3 y
inline constexpr int kAffine = 2;      // A1..A3, B1..B3; A4 = B4 = 0
inline constexpr int kBilinear = 3;    // all eight coefficients

// Coefficients at positions 1..4; position 0 is not used.
struct Coefficients {
  std::array<double, 5> A{};
  std::array<double, 5> B{};
};

// The n control points, each coordinate array read at positions 1..n (so
// each span holds at least n + 1 values).
struct ControlPoints {
  int n = 0;
  std::span<const double> KnownX, KnownY, MeasX, MeasY;
};

// Fits the model `kind` to the points. Status: 0 fitted; 130 the normal
// matrix is singular (no points, too few, coincident or collinear measured
// points) and the result is all zero; 1 kind outside 1..3, nothing computed.
Coefficients FitModel(int kind, const ControlPoints& points, std::int16_t& Status);

// What the analysis of a fit needs beside its coefficients.
struct FitDetail {
  int m = 0;                  // order of the reduced normal matrix: 4, 3, 4
  double xc = 0.0, yc = 0.0;  // the centroid of the measured points
  NormalMatrix inverse{};     // the inverse of the reduced normal matrix
  // The residuals (computed minus known) of the refined solution, formed in
  // the reduced coordinates in two doubles: within a unit of their last
  // digit of the exact residuals of that solution, where those formed from
  // the common form at national-grid coordinates carry some 1e-9 m of
  // rounding. Positions 1..n.
  std::vector<double> vx, vy;
};

// FitModel, with the detail; the coefficients are the same to the bit. The
// detail is filled only with Status 0. Reduced rows, for the inverse:
//   similarity (1, 0, xr, -yr) and (0, 1, yr, xr) over c1, c2, a, b;
//   affine (1, xr, yr), bilinear (1, xr, yr, xr yr), the same for X and Y.
Coefficients FitModel(int kind, const ControlPoints& points, std::int16_t& Status,
                      FitDetail& detail);

// Evaluates one equation of the common form, in the order the residuals and
// the new points use: ((x c2 + c1) + y c3) + (x c4) y.
inline double ApplyCommonForm(const std::array<double, 5>& c, double x, double y) {
  return ((x * c[2] + c[1]) + y * c[3]) + (x * c[4]) * y;
}

}  // namespace coordconv
