// Cholesky solution and inversion of packed symmetric normal equations.
//
// Method: N = L L^T row by row, with each diagonal stored as its reciprocal
// 1 / L(i, i) so that every later division is a multiplication; forward
// substitution starting at the first nonzero element of b; back
// substitution up the columns of L; in place inversion, L^-1 column by
// column and then N^-1 = L^-T L^-1.
//
// Singularity test: the pivot p of row i is accepted only when
// N(i, i) + p / (16 n) compares greater than N(i, i), i.e. when p is not lost
// against the input diagonal in double precision. Zero, negative and NaN
// pivots fail, as does an infinite or NaN diagonal; there is no absolute
// threshold, so the test is invariant under scaling of the unknowns by
// powers of two.
//
// Accuracy: the usual backward stability of Cholesky; the solution has a
// relative error of order n * eps * cond(D N D) for the best diagonal
// scaling D. Valid for 1 <= n <= 4 (the size of the packed arrays).
#include "adjust/Cholesky.h"

#include <cmath>
#include <cstddef>

namespace coordconv {
namespace {

inline std::size_t P(int i, int j) { return static_cast<std::size_t>(PackedIndex(i, j)); }
inline std::size_t V(int i) { return static_cast<std::size_t>(i); }

}  // namespace

void CholeskySolve(NormalMatrix& A, Rhs& b, int n, int mode, std::int16_t& Status) {
  if (mode < 1 || mode > 3) {
    Status = kSolveBadMode;
    return;
  }
  const double tol = 1.0 / (16 * n);
  Status = kSolveOk;

  // Decomposition, row by row.
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= i; ++j) {
      double s = A[P(i, j)];
      for (int c = 1; c < j; ++c) s = s - A[P(i, c)] * A[P(j, c)];
      if (j < i) {
        A[P(i, j)] = s * A[P(j, j)];
      } else {
        const double t = A[P(i, i)] + s * tol;
        // Written as "not greater" so that a NaN pivot fails as well.
        if (!(t > A[P(i, i)])) {
          Status = kSolveSingular;
          return;
        }
        A[P(i, i)] = 1.0 / std::sqrt(s);
      }
    }
  }

  if (mode == 1 || mode == 3) {
    // Forward substitution L y = b; leading zeros of b stay zero and form no
    // terms in later rows.
    int f = 0;
    for (int i = 1; i <= n; ++i) {
      double s = b[V(i)];
      if (f != 0) {
        for (int c = f; c < i; ++c) s = s - A[P(i, c)] * b[V(c)];
      } else if (s != 0.0) {
        f = i;
      }
      b[V(i)] = s * A[P(i, i)];
    }
    // Back substitution L^T x = y.
    for (int r = n; r >= 1; --r) {
      double s = b[V(r)];
      for (int c = n; c > r; --c) s = s - A[P(c, r)] * b[V(c)];
      b[V(r)] = s * A[P(r, r)];
    }
    if (mode == 1) return;
  }

  // L^-1 in place; the diagonal already holds its elements.
  for (int i = 1; i < n; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      double s = 0.0;
      for (int c = i; c < j; ++c) s = s + A[P(c, i)] * A[P(j, c)];
      A[P(j, i)] = s * (-A[P(j, j)]);
    }
  }
  // N^-1 = L^-T L^-1, columns left to right, each top to bottom.
  for (int i = 1; i <= n; ++i) {
    for (int j = i; j <= n; ++j) {
      double s = 0.0;
      for (int c = j; c <= n; ++c) s = s + A[P(c, i)] * A[P(c, j)];
      A[P(j, i)] = s;
    }
  }
}

}  // namespace coordconv
