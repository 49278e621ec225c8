#include "pointfile/Export.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <vector>

#include "adjust/CommonForm.h"
#include "adjust/Model.h"
#include "adjust/ModelRegistry.h"
#include "adjust/TransformModel.h"

namespace coordconv::pointfile {
namespace {

// The powers (i, j) of dx^i dy^j in the polynomial terms 1, u, v, u^2,
// v^2, u v, u^3, v^3, u^2 v, u v^2 (adjust/Transformation.h).
constexpr int kPowers[10][2] = {{0, 0}, {1, 0}, {0, 1}, {2, 0}, {0, 2},
                                {1, 1}, {3, 0}, {0, 3}, {2, 1}, {1, 2}};

// A polynomial of degree `degree` in dx = x - origin x, dy = y - origin y:
// c[i][j] the coefficient of dx^i dy^j.
struct Horner {
  int degree = 2;
  double originX = 0.0, originY = 0.0;
  double u[4][4] = {}, v[4][4] = {};
};

// The coefficients as PROJ's horner takes them (checked against cct):
// fwd_u lists dx^i dy^j by the power of dy, then of dx
// (1, dx, dx^2, dy, dx dy, dy^2 for degree 2); fwd_v the other way round,
// by the power of dx, then of dy (1, dy, dy^2, dx, dx dy, dx^2).
std::string HornerList(const double c[4][4], int degree, bool byDx) {
  std::string out;
  for (int outer = 0; outer <= degree; ++outer)
    for (int inner = 0; inner + outer <= degree; ++inner) {
      const double value = byDx ? c[outer][inner] : c[inner][outer];
      if (!out.empty()) out += ',';
      out += SeventeenDigits(value);
    }
  return out;
}

// PROJ refuses a point farther from the origin than +range, forward and
// in the inverse, which it finds by iteration from a reference point
// measured from the same origin: twice the distance from the origin to its
// image, and at least 1000 km, rounded up to a power of ten, so that every
// point of a national grid around the data passes.
double RangeOf(const Horner& h) {
  const double reach = std::hypot(h.u[0][0] - h.originX, h.v[0][0] - h.originY);
  double range = 1e6;
  while (range < 2.0 * reach && range < 1e300) range *= 10.0;
  return range;
}

std::string HornerText(const Horner& h) {
  return "+proj=horner +deg=" + std::to_string(h.degree) +
         " +fwd_origin=" + SeventeenDigits(h.originX) + "," + SeventeenDigits(h.originY) +
         " +range=" + SeventeenDigits(RangeOf(h)) + " +fwd_u=" + HornerList(h.u, h.degree, false) +
         " +fwd_v=" + HornerList(h.v, h.degree, true) + "\n";
}

// The bilinear about (x0, y0): with x = x0 + dx, y = y0 + dy,
// X = F(x0, y0) + (A2 + A4 y0) dx + (A3 + A4 x0) dy + A4 dx dy.
Horner BilinearHorner(const CommonForm& A, const CommonForm& B, double x0, double y0) {
  Horner h;
  h.degree = 2;
  h.originX = x0;
  h.originY = y0;
  h.u[0][0] = ApplyCommonForm(A, x0, y0);
  h.u[1][0] = A[1] + A[3] * y0;
  h.u[0][1] = A[2] + A[3] * x0;
  h.u[1][1] = A[3];
  h.v[0][0] = ApplyCommonForm(B, x0, y0);
  h.v[1][0] = B[1] + B[3] * y0;
  h.v[0][1] = B[2] + B[3] * x0;
  h.v[1][1] = B[3];
  return h;
}

// A polynomial in u = dx / s, v = dy / s about the centroid: the
// coefficient of u^i v^j over s^(i + j).
Horner PolynomialHorner(const Transformation& g) {
  Horner h;
  h.degree = g.A.size() > 6 ? 3 : 2;
  h.originX = g.x0;
  h.originY = g.y0;
  const double s = g.scale;
  const double power[4] = {1.0, s, s * s, s * s * s};
  for (std::size_t k = 0; k < g.A.size() && k < 10; ++k) {
    const int i = kPowers[k][0], j = kPowers[k][1];
    h.u[i][j] = g.A[k] / power[i + j];
    h.v[i][j] = g.B[k] / power[i + j];
  }
  return h;
}

// The models by what they are, not by name: a polynomial has no common
// form and no denominator; the bilinear is the common form that bends lines.
bool IsPolynomial(const TransformModel& m) { return !m.HasCommonForm() && !m.Layout().denominator; }
bool IsBilinear(const TransformModel& m) {
  return m.HasCommonForm() && m.Class() == MapClass::General;
}

}  // namespace

std::string SeventeenDigits(double value) {
  char buffer[64];
  const auto r =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
  return std::string(buffer, r.ptr);
}

std::string ExportTransformation(const PlaneTransform& t, ExportFormat format) {
  const auto& A = t.A;
  const auto& B = t.B;
  switch (format) {
    case ExportFormat::Proj:
      // A polynomial in reduced, scaled coordinates, or the common form
      // with its x y term, as PROJ's horner; a linear map as its affine.
      if (t.general && IsPolynomial(ModelOf(t.general->model)))
        return HornerText(PolynomialHorner(*t.general));
      if (t.general ? IsBilinear(ModelOf(t.general->model)) : (A[3] != 0.0 || B[3] != 0.0)) {
        if (!t.general) return HornerText(BilinearHorner(A, B, t.startX, t.startY));
        const Transformation& g = *t.general;
        const CommonForm a{g.A[0], g.A[1], g.A[2], g.A[3]}, b{g.B[0], g.B[1], g.B[2], g.B[3]};
        return HornerText(BilinearHorner(a, b, g.x0, g.y0));
      }
      return "+proj=affine +xoff=" + SeventeenDigits(A[0]) + " +yoff=" + SeventeenDigits(B[0]) +
             " +s11=" + SeventeenDigits(A[1]) + " +s12=" + SeventeenDigits(A[2]) +
             " +s21=" + SeventeenDigits(B[1]) + " +s22=" + SeventeenDigits(B[2]) + "\n";
    case ExportFormat::Pdal:
      return SeventeenDigits(A[1]) + " " + SeventeenDigits(A[2]) + " 0 " + SeventeenDigits(A[0]) +
             " " + SeventeenDigits(B[1]) + " " + SeventeenDigits(B[2]) + " 0 " +
             SeventeenDigits(B[0]) + " 0 0 1 0 0 0 0 1\n";
    case ExportFormat::WorldFile: {
      // The centre of the first pixel: the origin moved half a pixel along
      // both axes of the grid.
      const double c = (A[0] + A[1] / 2.0) + A[2] / 2.0;
      const double f = (B[0] + B[1] / 2.0) + B[2] / 2.0;
      return SeventeenDigits(A[1]) + "\n" + SeventeenDigits(B[1]) + "\n" + SeventeenDigits(A[2]) +
             "\n" + SeventeenDigits(B[2]) + "\n" + SeventeenDigits(c) + "\n" + SeventeenDigits(f) +
             "\n";
    }
  }
  return {};
}

}  // namespace coordconv::pointfile
