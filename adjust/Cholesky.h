// Solution and inversion of packed normal equations by Cholesky
// decomposition, with a relative singularity test on every pivot.
#pragma once

#include <cstdint>

#include "adjust/NormalEquations.h"

namespace coordconv {

inline constexpr std::int16_t kSolveOk = 0;
inline constexpr std::int16_t kSolveBadMode = 129;
inline constexpr std::int16_t kSolveSingular = 130;

// Solves N x = b and/or inverts N in place, N of order n (1..4) packed as in
// NormalMatrix.
//   mode 1: decompose, solve   -> matrix: L with reciprocal diagonal; b: x
//   mode 2: decompose, invert  -> matrix: lower triangle of N^-1; b unchanged
//   mode 3: decompose, solve, invert -> matrix: N^-1; b: x
// Status: 0 success; 129 mode outside 1..3, nothing touched; 130 a pivot of
// row i failed the test, b unchanged, rows before i hold the factor, row i
// holds L(i, 1..i-1) and still N(i, i), later rows unchanged.
void CholeskySolve(NormalMatrix& matrix, Rhs& b, int n, int mode, std::int16_t& Status);

}  // namespace coordconv
