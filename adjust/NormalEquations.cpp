// Accumulation of one observation row into packed normal equations.
//
// Method: rank-one update of the lower triangle, walked with a running
// position that starts at 0 in every call. Accuracy: one product, one
// quotient and one sum per element, each rounded once. Valid for
// 1 <= n <= 4 and s != 0; nothing is checked, as the callers pass fixed n and
// s = 1.
#include "adjust/NormalEquations.h"

#include <cstddef>

namespace coordconv {

void AddObservation(int n, const ObsRow& row, NormalMatrix& matrix, Rhs& rhs) {
  const auto at = [](int k) { return static_cast<std::size_t>(k); };
  const double l = row[at(n + 1)];
  const double s = row[at(n + 2)];
  const double s2 = s * s;
  int p = 0;
  for (int i = 1; i <= n; ++i) {
    rhs[at(i)] = rhs[at(i)] + (row[at(i)] * l) / s2;
    for (int j = 1; j <= i; ++j) {
      ++p;
      matrix[at(p)] = matrix[at(p)] + (row[at(j)] * row[at(i)]) / s2;
    }
  }
}

}  // namespace coordconv
