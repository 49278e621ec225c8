// Least-squares fits of the similarity, affine and bilinear transformations.
//
// Method: unit-weight normal equations accumulated with AddObservation and
// solved once with CholeskySolve (mode 3, solution and inverse), the Y
// coefficients of the affine and bilinear models from the inverse times the
// second right-hand side. The equations are formed from coordinates reduced
// to the centroids of the control points (measured and known, each by its
// own centroid), since products of raw national-grid coordinates leave too
// few digits for the normal equations; the reduced coefficients are then
// turned back into the common form. Observation rows in reduced coordinates
// (xr, yr, Xr, Yr):
//   similarity, two rows per point, 4 x 4:  (1, 0, xr, -yr | Xr)
//                                          (0, 1, yr,  xr | Yr)
//   affine, 3 x 3, two right-hand sides:    (1, xr, yr | Xr ; Yr)
//   bilinear, 4 x 4, two right-hand sides:  (1, xr, yr, xr yr | Xr ; Yr)
//
// Accuracy, measured against the exact least-squares solution of the same
// doubles computed in 100-digit arithmetic (tests/adjust): for 12 points
// spread over a few kilometres, with centimetre noise and coordinates from
// the Greek grid (4.8e5, 4.2e6) up to 1e7 in both systems, every residual,
// sigma and transformed point is within 2e-8 m of the exact value, and each
// coefficient's error times the largest value it multiplies (x, y or x y) is
// below 2e-7 m, for all three models.
//
// Where it stops being valid: the pivot test of CholeskySolve refuses
// measured points that coincide (similarity) or lie on one line (affine,
// bilinear), and fewer points than parameters. Nearly degenerate point sets
// pass and lose accuracy in proportion to their condition; so do spreads
// that are tiny against the coordinates themselves (below about 1e-6 of
// them), and coordinates near 1e150, whose products overflow.
#include "adjust/Models.h"

#include <cstddef>

#include "adjust/Cholesky.h"
#include "adjust/NormalEquations.h"

namespace coordconv {
namespace {

inline std::size_t V(int i) { return static_cast<std::size_t>(i); }

double Centroid(std::span<const double> v, int n) {
  if (n <= 0) return 0.0;
  double sum = 0.0;
  for (int i = 1; i <= n; ++i) sum = sum + v[V(i)];
  return sum / n;
}

// The common form from coefficients c of the reduced coordinates:
//   T - Tc = c1 + c2 (x - xc) + c3 (y - yc) + c4 (x - xc)(y - yc).
std::array<double, 5> FromReduced(const std::array<double, 5>& c, double Tc, double xc, double yc) {
  std::array<double, 5> out{};
  out[4] = c[4];
  out[2] = c[2] - c[4] * yc;
  out[3] = c[3] - c[4] * xc;
  out[1] = (((Tc + c[1]) - c[2] * xc) - c[3] * yc) + (c[4] * xc) * yc;
  return out;
}

}  // namespace

Coefficients FitModel(int kind, const ControlPoints& pts, std::int16_t& Status) {
  Status = 1;
  Coefficients result;
  if (kind != kSimilarity && kind != kAffine && kind != kBilinear) return result;

  const int n = pts.n;
  const double xc = Centroid(pts.MeasX, n);
  const double yc = Centroid(pts.MeasY, n);
  const double Xc = Centroid(pts.KnownX, n);
  const double Yc = Centroid(pts.KnownY, n);

  NormalMatrix matrix{};
  Rhs rhsX{};
  Rhs rhsY{};
  ObsRow row{};
  const int m = kind == kAffine ? 3 : 4;

  for (int i = 1; i <= n; ++i) {
    const double x = pts.MeasX[V(i)] - xc;
    const double y = pts.MeasY[V(i)] - yc;
    const double X = pts.KnownX[V(i)] - Xc;
    const double Y = pts.KnownY[V(i)] - Yc;
    if (kind == kSimilarity) {
      row = {0.0, 1.0, 0.0, x, -y, X, 1.0};
      AddObservation(4, row, matrix, rhsX);
      row = {0.0, 0.0, 1.0, y, x, Y, 1.0};
      AddObservation(4, row, matrix, rhsX);
      continue;
    }
    if (kind == kAffine)
      row = {0.0, 1.0, x, y, X, 1.0, 0.0};
    else
      row = {0.0, 1.0, x, y, x * y, X, 1.0};
    AddObservation(m, row, matrix, rhsX);
    const double s = row[V(m + 2)];
    for (int j = 1; j <= m; ++j) rhsY[V(j)] = rhsY[V(j)] + (row[V(j)] * Y) / (s * s);
  }

  CholeskySolve(matrix, rhsX, m, 3, Status);
  if (Status != kSolveOk) return result;

  std::array<double, 5> a{};
  std::array<double, 5> b{};
  if (kind == kSimilarity) {
    a = {0.0, rhsX[1], rhsX[3], -rhsX[4], 0.0};
    b = {0.0, rhsX[2], rhsX[4], rhsX[3], 0.0};
  } else {
    // The Y solution: the packed inverse times rhsY, element (i, j) with
    // i < j read at (j, i).
    for (int i = 1; i <= m; ++i) {
      row[V(i)] = 0.0;
      for (int j = 1; j <= m; ++j) {
        const int k = j <= i ? PackedIndex(i, j) : PackedIndex(j, i);
        row[V(i)] = row[V(i)] + matrix[V(k)] * rhsY[V(j)];
      }
    }
    for (int i = 1; i <= m; ++i) {
      a[V(i)] = rhsX[V(i)];
      b[V(i)] = row[V(i)];
    }
  }
  result.A = FromReduced(a, Xc, xc, yc);
  result.B = FromReduced(b, Yc, xc, yc);
  return result;
}

}  // namespace coordconv
