// A fitted plane transformation of any model, as the consumers of a
// solution read it: the coefficients as the model's definition (Model.h)
// names them and their standard deviations; its model
// (ModelOf(t.model), ModelRegistry.h) evaluates it at a measured point.
//
// Layout of A and B (and of sdA and sdB, element for element), in the order
// the JSON lists them:
//   similarity, affine, bilinear, rigid   A1..A4, B1..B4 of the common form
//                                          X = A1 + A2 x + A3 y + A4 x y
//                                          (A4 = B4 = 0 but for the bilinear;
//                                          the rigid as the similarity:
//                                          A2 = B3 = cos t, B2 = -A3 = sin t)
//   projective                             A1 A2 A3 and B1 B2 B3; C1, C2 apart
//   polynomial2                            A1..A6, B1..B6
//   polynomial3                            A1..A10, B1..B10
// the polynomial terms in the order 1, u, v, u^2, v^2, u v, u^3, v^3,
// u^2 v, u v^2, with u = (x - x0) / scale and v = (y - y0) / scale.
//
// What the consumers read:
//   the JSON, the report, the exports   model, A, B, C1, C2, sdA, sdB, sdC1,
//                                       sdC2, and for the polynomials x0, y0
//                                       and scale, without which their
//                                       coefficients mean nothing
//   the picture, the point-file         the model's Evaluate() and
//   transform, the new points            BeyondHorizon(); never the raw
//                                       projective form: from national-grid
//                                       coordinates it loses digits that the
//                                       normalised form keeps
// X0, Y0 and normalised are Evaluate's, for the projective and the
// bilinear; no one else needs them.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "adjust/Model.h"

namespace coordconv {

struct Transformation {
  Model model = kDefaultModel;
  std::vector<double> A, B;   // the layout above
  double C1 = 0.0, C2 = 0.0;  // projective: the denominator 1 + C1 x + C2 y
  // Standard deviations in the layout of A and B: none for a coefficient the
  // model does not estimate (A4, B4 but for the bilinear), none at all when
  // r = 0.
  std::vector<std::optional<double>> sdA, sdB;
  std::optional<double> sdC1, sdC2;
  // The reduction of the measured coordinates: their centroid over the
  // points in the fit and, for the projective and the polynomials, the
  // scale sqrt(mean((x - x0)^2 + (y - y0)^2)); 1 for the others.
  double x0 = 0.0, y0 = 0.0, scale = 1.0;
  // The projective in normalised coordinates, which Evaluate uses:
  //   X = X0 + (a1 + a2 u + a3 v) / (1 + c1 u + c2 v), Y = Y0 + (b1 + ...)
  // with (X0, Y0) the centroid of the known points and normalised holding
  // a1 a2 a3 b1 b2 b3 c1 c2.
  double X0 = 0.0, Y0 = 0.0;
  std::array<double, 8> normalised{};
  // The bilinear as its fit made it, in coordinates reduced to the
  // centroids, which Evaluate and the inverse use when reducedForm is set:
  //   X = X0 + (a1 + a2 xr + a3 yr + a4 xr yr), Y = Y0 + (b1 + ...)
  // with xr = x - x0, yr = y - y0, (X0, Y0) the centroid of the known points
  // and normalised holding a1..a4 b1..b4. From national-grid coordinates its
  // A1..B4 are sums of terms near 1e13 that cancel to a few metres, and a
  // point evaluated by them loses millimetres; the reduced form keeps them.
  bool reducedForm = false;
};

struct TransformedPoint {
  double X = 0.0, Y = 0.0;
};

// The denominator of the projective's normalised form, 1 + c1 u + c2 v.
inline double ProjectiveDenominator(const Transformation& t, double x, double y) {
  const double u = (x - t.x0) / t.scale, v = (y - t.y0) / t.scale;
  return (1.0 + t.normalised[6] * u) + t.normalised[7] * v;
}

}  // namespace coordconv
