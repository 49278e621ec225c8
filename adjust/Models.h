// The three plane transformation models, fitted by unit-weight least squares
// to control points, in the common form
//   X = A1 + A2 x + A3 y + A4 x y,   Y = B1 + B2 x + B3 y + B4 x y
// where x, y are measured and X, Y known (reference) coordinates.
#pragma once

#include <array>
#include <cstdint>
#include <span>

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

// Evaluates one equation of the common form, in the order the residuals and
// the new points use: ((x c2 + c1) + y c3) + (x c4) y.
inline double ApplyCommonForm(const std::array<double, 5>& c, double x, double y) {
  return ((x * c[2] + c[1]) + y * c[3]) + (x * c[4]) * y;
}

}  // namespace coordconv
