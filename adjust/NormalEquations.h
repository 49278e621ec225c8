// Normal equations of weighted least squares, held as a packed lower triangle.
#pragma once

#include <array>

namespace coordconv {

// One observation equation a1 x1 + ... + an xn = l with standard deviation s:
// positions 1..n hold a1..an, n + 1 holds l, n + 2 holds s. Position 0 and
// the positions above n + 2 are never read.
using ObsRow = std::array<double, 7>;

// The lower triangle of the symmetric n x n normal matrix, row by row:
// element (i, j), 1 <= j <= i <= n, at position i (i - 1) / 2 + j. Position 0
// is never read or written.
using NormalMatrix = std::array<double, 11>;

// A right-hand side (and, after a solve, the solution) at positions 1..n.
using Rhs = std::array<double, 5>;

// The packed position of element (i, j), j <= i.
constexpr int PackedIndex(int i, int j) { return i * (i - 1) / 2 + j; }

// Adds the row's a a^T / s^2 to the matrix and a l / s^2 to rhs, for
// 1 <= n <= 4. Each increment is the product, then its quotient by s^2, then
// the sum with the stored element.
void AddObservation(int n, const ObsRow& row, NormalMatrix& matrix, Rhs& rhs);

}  // namespace coordconv
